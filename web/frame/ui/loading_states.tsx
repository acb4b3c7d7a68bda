// What shows while a view's or a dialog's chunk loads (a few milliseconds in the launcher).
import { Icon } from './Icon';
import { useOverlayPosition } from './overlay_position';

export const VIEW_LOADING = (
  <div className="flex h-full min-h-[12rem] items-center justify-center" data-testid="view-loading">
    <Icon name="loader" className="h-8 w-8 text-primary" />
  </div>
);

// The dimmed layer every dialog has, placed as the dialog's, so the dialog appears on it
// without a flicker.
function DialogLoading() {
  return (
    <div className={`${useOverlayPosition()} inset-0 z-50 flex items-center justify-center bg-black/70 p-4`} data-testid="dialog-loading">
      <Icon name="loader" className="h-8 w-8 text-primary" />
    </div>
  );
}

export const DIALOG_LOADING = <DialogLoading />;

// For panels and overlays that do not cover the page.
export const PANEL_LOADING = (
  <div className="fixed bottom-6 right-6 z-[52] rounded-full border border-border bg-surface p-3 shadow-2xl" data-testid="panel-loading">
    <Icon name="loader" className="h-5 w-5 text-primary" />
  </div>
);
