// The board's and the frame's icons plus the few glyphs only the assistant draws.
import type { SVGProps } from 'react';
import { TaskIcon, type TaskIconName } from '../board/TaskIcon';

const ASSISTANT_PATHS = {
  kanban: 'M3 3h18v18H3zM9 3v18M15 3v18M5 7h2M11 7h2M17 7h2M5 11h2M11 11h2',
  send: 'M22 2L11 13M22 2l-7 20-4-9-9-4z',
  stop: 'M6 6h12v12H6z',
  copy: 'M9 9h13v13H9zM5 15H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v1',
  info: 'M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20zM12 16v-4M12 8h.01',
} as const;

export type AssistantIconName = TaskIconName | keyof typeof ASSISTANT_PATHS;

export function AssistantIcon({ name, className = 'w-4 h-4', ...rest }: { name: AssistantIconName } & SVGProps<SVGSVGElement>) {
  if (!(name in ASSISTANT_PATHS)) return <TaskIcon name={name as TaskIconName} className={className} {...rest} />;
  return (
    <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" className={className} {...rest}>
      <path d={ASSISTANT_PATHS[name as keyof typeof ASSISTANT_PATHS]} />
    </svg>
  );
}
