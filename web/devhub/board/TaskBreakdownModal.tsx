// Stand-in for the AI task breakdown and sprint planning dialog until it is built: it takes
// the props the board passes and shows only a closable empty dialog.
import { Icon, type DeveloperTask } from '../../frame';
import { Backdrop } from '../../frame/ui/Backdrop';

export interface TaskBreakdownModalProps {
  isOpen: boolean;
  onClose: () => void;
  appId: string;
  appName: string;
  engine: string | undefined;
  initialTask: DeveloperTask | null;
  onTasksCreated: (tasks: DeveloperTask[]) => void;
  onUpdateParentTask: (taskId: string, patch: Partial<DeveloperTask>) => void;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function TaskBreakdownModal({ isOpen, onClose }: TaskBreakdownModalProps) {
  if (!isOpen) return null;
  return (
    <Backdrop label="AI Sprint & Planner" onDismiss={onClose}>
      <div className="rounded-xl border border-slate-800 bg-slate-900 p-4" data-testid="task-breakdown-stand-in">
        <button type="button" title="Close" aria-label="Close" className="float-right text-slate-400 hover:text-white" onClick={onClose}>
          <Icon name="x" />
        </button>
      </div>
    </Backdrop>
  );
}
