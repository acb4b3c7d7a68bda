// One message of a stream: a group's first message with its author's avatar and heading line; a
// continuation with only its body and, on hover, its clock. What the avatar, the heading and the
// body show is the view's. The gap above a group's first message is the windowed list's
// (MessageWindow), so that it is part of the row's measured height.
import type { ReactNode } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { clockText } from './message_time';

export interface MessageRowProps {
  testId: string;
  message: { id: string; createdAt: string };
  continuation: boolean;
  canDelete: boolean;
  onDelete: (id: string) => void;
  // Shown on a group's first message only.
  avatar: ReactNode;
  heading: ReactNode;
  body: ReactNode;
  // Below the body (how its send went).
  footer?: ReactNode;
}

export function MessageRow({ testId, message, continuation, canDelete, onDelete, avatar, heading, body, footer }: MessageRowProps) {
  const { id } = message;
  const created = new Date(message.createdAt);
  return (
    <div className={`group relative flex gap-3 rounded-md px-4 hover:bg-slate-800/30 ${continuation ? 'py-0.5' : 'py-1'}`} data-testid={testId} data-message-id={id}>
      <div className="w-10 shrink-0">
        {continuation ? (
          <span className="invisible block pt-1 text-center text-[10px] text-slate-500 group-hover:visible">{Number.isNaN(created.getTime()) ? '' : clockText(created)}</span>
        ) : (
          avatar
        )}
      </div>
      <div className="min-w-0 flex-1">
        {!continuation && <div className="flex flex-wrap items-baseline gap-2">{heading}</div>}
        {body}
        {footer}
      </div>
      {canDelete && (
        <button
          type="button"
          title="Delete message"
          aria-label="Delete message"
          className="absolute right-3 top-1 rounded p-1 text-slate-500 opacity-0 hover:bg-red-500/15 hover:text-red-400 focus:opacity-100 group-hover:opacity-100"
          onClick={() => onDelete(id)}
        >
          <Icon name="trash" className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
}
