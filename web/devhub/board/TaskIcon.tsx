// The frame's line icons plus the few glyphs only the task board draws, in the same style.
import type { SVGProps } from 'react';
import { Icon, type IconName } from '../../frame/ui/Icon';

const BOARD_PATHS = {
  bug: 'M8 2l1.9 1.9M16 2l-1.9 1.9M9 7.1V6a3 3 0 0 1 6 0v1.1M12 20c-3.3 0-6-2.7-6-6v-3a4 4 0 0 1 4-4h4a4 4 0 0 1 4 4v3c0 3.3-2.7 6-6 6zM12 20v-9M6.5 9.5L3 8M6 13H2M6 17l-3 2M17.5 9.5L21 8M18 13h4M18 17l3 2',
  palette: 'M12 22a10 10 0 1 1 10-10c0 2.8-2.2 4-4 4h-2a2 2 0 0 0-1.5 3.3A1.6 1.6 0 0 1 12 22zM7.5 10.5h.01M10.5 7h.01M15 7.5h.01M17 11h.01',
  speaker: 'M11 5L6 9H2v6h4l5 4zM15.5 8.5a5 5 0 0 1 0 7M19 5a10 10 0 0 1 0 14',
  checkSquare: 'M9 11l3 3L22 4M21 12v7a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11',
  flame: 'M8.5 14.5A2.5 2.5 0 0 0 11 12c0-1.4-.5-2-1-3-1.1-2.1-.2-4 2-6 .5 2.5 2 4.9 4 6.5 2 1.6 3 3.5 3 5.5a7 7 0 0 1-14 0c0-1.2.4-2.3 1-3.3.3 1.8 1.5 2.8 2.5 2.8z',
  alertCircle: 'M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20zM12 8v4M12 16h.01',
  clock: 'M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20zM12 6v6l4 2',
  checkCircle: 'M22 11.1V12a10 10 0 1 1-5.9-9.1M22 4L12 14l-3-3',
  search: 'M11 19a8 8 0 1 0 0-16 8 8 0 0 0 0 16zM21 21l-4.35-4.35',
  gitCommit: 'M12 16a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM1 12h7M16 12h7',
} as const;

export type TaskIconName = IconName | keyof typeof BOARD_PATHS;

export function TaskIcon({ name, className = 'w-4 h-4', ...rest }: { name: TaskIconName } & SVGProps<SVGSVGElement>) {
  if (!(name in BOARD_PATHS)) return <Icon name={name as IconName} className={className} {...rest} />;
  return (
    <svg
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      className={className}
      {...rest}
    >
      <path d={BOARD_PATHS[name as keyof typeof BOARD_PATHS]} />
    </svg>
  );
}
