// The dimmed layer under a modal dialog. A click on the layer itself (not on the dialog)
// calls onDismiss when given.
import type { ReactNode } from 'react';
import { OverlayPlacement, useOverlayPosition } from './overlay_position';

export function Backdrop({ children, onDismiss, label, widthClass = 'max-w-md' }: { children: ReactNode; onDismiss?: () => void; label: string; widthClass?: string }) {
  const position = useOverlayPosition();
  return (
    <div
      className={`${position} inset-0 z-50 flex items-center justify-center bg-black/70 p-4`}
      onClick={(event) => {
        if (event.target === event.currentTarget) onDismiss?.();
      }}
    >
      <div role="dialog" aria-modal="true" aria-label={label} className={`max-h-full w-full ${widthClass} overflow-y-auto`}>
        <OverlayPlacement inShellBox={false}>{children}</OverlayPlacement>
      </div>
    </div>
  );
}
