// One title's task board: four status columns with search and filters, moves by drag and
// drop or by buttons, the create form, the task's detail dialog and its linked checkins.
import { useMemo, useRef, useState, type DragEvent } from 'react';
import { DIALOG_LOADING } from '../../frame/ui/loading_states';
import { lazyComponent } from '../../frame/ui/lazy_component';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { withCause } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser, DeveloperTask } from '../../frame/api/types';
import type { KvscChangelist, P4Changelist } from '../../frame/native/types';
import type { Provider } from '../hub/hub_rules';
import { BoardColumn } from './BoardColumn';
import { BoardToolbar } from './BoardToolbar';
import {
  assigneeFields,
  assigneeOptions,
  checkinsForTask,
  filterBoardTasks,
  mergeCheckins,
  neighbourColumn,
  NO_FILTERS,
  tasksInColumn,
  type BoardFilters,
} from './board_rules';
import { KANBAN_COLUMNS } from './board_tables';
import { CreateTaskForm, EMPTY_DRAFT, type TaskDraft } from './CreateTaskForm';
import { TaskCard } from './TaskCard';
import { useBoardTasks } from './useBoardTasks';
import { useCopiedTag } from './useCopiedTag';

// The dialogs load when they first open.
// A task card before it was drawn, and the gap under it.
const TASK_ROW_PX = 120;
const taskKey = (task: DeveloperTask) => task.id;

const TaskDetailDialog = lazyComponent(() => import('./TaskDetailDialog').then((m) => m.TaskDetailDialog), DIALOG_LOADING, undefined, { name: 'The task' });
const TaskBreakdownModal = lazyComponent(() => import('../dialogs/breakdown/TaskBreakdownModal').then((m) => m.TaskBreakdownModal), DIALOG_LOADING, undefined, { name: 'The task breakdown' });

export interface KanbanBoardProps {
  app: CatalogApp;
  currentUser: CurrentUser | null;
  activeProvider: Provider;
  kvscChangelists: KvscChangelist[];
  p4Changelists: P4Changelist[];
  selectedTaskId: string | null;
  onSelectTask: (taskId: string | null) => void;
  onOpenAiAssistant?: (prompt?: string) => void;
  onSyncToRev: (revision: number) => void;
}

export function KanbanBoard(props: KanbanBoardProps) {
  const { app, currentUser, selectedTaskId, onSelectTask } = props;
  const board = useBoardTasks(app.id);
  const { copiedKey, copyTag } = useCopiedTag();
  const [filters, setFilters] = useState<BoardFilters>(NO_FILTERS);
  const [formOpen, setFormOpen] = useState(false);
  const [draft, setDraft] = useState<TaskDraft>(EMPTY_DRAFT);
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const [breakdown, setBreakdown] = useState<{ task: DeveloperTask | null } | null>(null);
  const dragged = useRef<string | null>(null);

  const shown = useMemo(() => filterBoardTasks(board.tasks, filters, currentUser), [board.tasks, filters, currentUser]);
  const checkins = useMemo(() => mergeCheckins(props.kvscChangelists, props.p4Changelists), [props.kvscChangelists, props.p4Changelists]);
  const assignees = useMemo(() => assigneeOptions(currentUser, board.collaborators), [currentUser, board.collaborators]);
  const selected = selectedTaskId === null ? undefined : board.tasks.find((task) => task.id === selectedTaskId);

  const openForm = (status?: string) => {
    if (status) setDraft((fields) => ({ ...fields, status }));
    setCreateError(null);
    setFormOpen(true);
  };

  const submit = async () => {
    const title = draft.title.trim();
    if (title === '' || creating) return;
    setCreating(true);
    setCreateError(null);
    try {
      const created = await board.createTask({
        appId: app.id,
        title,
        description: draft.description.trim() || null,
        category: draft.category,
        priority: draft.priority,
        status: draft.status,
        assignedToUserId: draft.assignee || null,
      }, currentUser);
      setDraft((fields) => ({ ...fields, title: '', description: '' }));
      setFormOpen(false);
      onSelectTask(created.id);
    } catch (error) {
      setCreateError(withCause('Failed to create task', error));
    } finally {
      setCreating(false);
    }
  };

  const remove = (task: DeveloperTask) => {
    if (!window.confirm('Are you sure you want to delete this task?')) return;
    if (selectedTaskId === task.id) onSelectTask(null);
    board.deleteTask(task.id);
  };

  const assign = (task: DeveloperTask, userId: string | null) => {
    board.editLocally(task.id, assigneeFields(userId, board.collaborators, currentUser));
    board.saveField(task.id, 'assignedToUserId', userId);
  };

  const startDrag = (task: DeveloperTask) => (event: DragEvent) => {
    event.dataTransfer.setData('text/plain', task.id);
    dragged.current = task.id;
  };

  const drop = (columnId: DeveloperTask['status']) => (event: DragEvent) => {
    const id = event.dataTransfer.getData('text/plain') || dragged.current;
    if (id) board.changeStatus(id, columnId);
    dragged.current = null;
  };

  return (
    <div className="space-y-4">
      <BoardToolbar
        filters={filters}
        onFilters={(patch) => setFilters((current) => ({ ...current, ...patch }))}
        collaborators={board.collaborators}
        currentUserId={currentUser?.id ?? null}
        loading={board.loading}
        onRefresh={() => void board.loadTasks()}
        onPlan={() => setBreakdown({ task: null })}
        onNewTask={() => openForm()}
      />

      <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-4">
        {KANBAN_COLUMNS.map((column, index) => {
          const inColumn = tasksInColumn(shown, column.id);
          return (
            <BoardColumn key={column.id} column={column} count={inColumn.length} onAdd={() => openForm(column.id)} onDrop={drop(column.id)}>
              <WindowedColumn
                items={inColumn}
                keyOf={taskKey}
                estimateSize={TASK_ROW_PX}
                gap={8}
                renderRow={(task) => (
                  <TaskCard
                    task={task}
                    selected={task.id === selectedTaskId}
                    copied={!!task.taskKey && task.taskKey === copiedKey}
                    linkedCount={checkinsForTask(task, checkins).length}
                    canMoveLeft={index > 0}
                    canMoveRight={index < KANBAN_COLUMNS.length - 1}
                    onSelect={() => onSelectTask(task.id)}
                    onCopyTag={() => copyTag(task)}
                    onBreakDown={() => setBreakdown({ task })}
                    onMove={(step) => {
                      const target = neighbourColumn(task.status, step);
                      if (target) board.changeStatus(task.id, target);
                    }}
                    onDragStart={startDrag(task)}
                  />
                )}
              />
            </BoardColumn>
          );
        })}
      </div>

      {formOpen && (
        <CreateTaskForm
          draft={draft}
          onChange={(patch) => setDraft((fields) => ({ ...fields, ...patch }))}
          assignees={assignees}
          creating={creating}
          error={createError}
          onSubmit={() => void submit()}
          onClose={() => setFormOpen(false)}
        />
      )}

      {selected && (
        <TaskDetailDialog
          task={selected}
          checkins={checkinsForTask(selected, checkins)}
          activeProvider={props.activeProvider}
          assignees={assignees}
          copied={!!selected.taskKey && selected.taskKey === copiedKey}
          onCopyTag={() => copyTag(selected)}
          onBreakDown={() => setBreakdown({ task: selected })}
          onDelete={() => remove(selected)}
          onClose={() => onSelectTask(null)}
          onEdit={(patch) => board.editLocally(selected.id, patch)}
          onSave={(field, value) => board.saveField(selected.id, field, value)}
          onStatus={(status) => board.changeStatus(selected.id, status)}
          onAssign={(userId) => assign(selected, userId)}
          onSyncToRev={props.onSyncToRev}
        />
      )}

      {breakdown && (
        <TaskBreakdownModal
          isOpen
          onClose={() => setBreakdown(null)}
          appId={app.id}
          appName={app.name}
          engine={app.developmentConfig?.engine}
          initialTask={breakdown.task}
          onTasksCreated={board.appendTasks}
          onUpdateParentTask={board.editLocally}
          onOpenAiAssistant={props.onOpenAiAssistant}
        />
      )}
    </div>
  );
}
