// One status column: heading with count and "+", its cards, and a drop target for any card.
import type { DragEvent, ReactNode } from 'react';
import { Icon } from '../../frame/ui/Icon';
import type { KanbanColumn } from './board_tables';
import { ICON_BUTTON } from './board_ui';

export interface BoardColumnProps {
  column: KanbanColumn;
  count: number;
  onAdd: () => void;
  onDrop: (event: DragEvent) => void;
  children: ReactNode;
}

export function BoardColumn({ column, count, onAdd, onDrop, children }: BoardColumnProps) {
  return (
    <section
      aria-label={column.label}
      data-testid={`column-${column.id}`}
      onDragOver={(event) => event.preventDefault()}
      onDrop={(event) => {
        event.preventDefault();
        onDrop(event);
      }}
      className={`flex min-h-[16rem] flex-col rounded-xl border p-3 ${column.tone.tint}`}
    >
      <header className="mb-3 flex items-center gap-2">
        <h3 className={`text-xs font-bold uppercase tracking-wide ${column.tone.text}`}>{column.label}</h3>
        <span className="rounded-full bg-slate-800 px-2 text-[11px] font-semibold text-slate-300" data-testid="column-count">
          {count}
        </span>
        <button type="button" className={`ml-auto ${ICON_BUTTON}`} title={`Add task to ${column.label}`} onClick={onAdd}>
          <Icon name="plus" className="h-3.5 w-3.5" />
        </button>
      </header>
      <div className="flex flex-1 flex-col gap-2">
        {count === 0 ? (
          <div className="flex flex-1 flex-col items-center justify-center rounded-lg border border-dashed border-slate-700 p-4 text-center text-xs text-slate-500">
            <p>{`No tasks in ${column.label.toLowerCase()}`}</p>
            <p className="mt-1 text-[11px]">Drag tasks here</p>
          </div>
        ) : (
          children
        )}
      </div>
    </section>
  );
}
