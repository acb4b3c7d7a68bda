// Where a dialog's dimmed layer is placed. By default against the window (fixed), which works
// from anywhere in the page. The shell's own dialogs are placed in the shell's box instead
// (absolute): the same place, as the box fills the window and never scrolls, but painted with
// the page, where the web engine would paint a fixed layer apart from it and keep a second copy
// of every pixel under the dialog.
import { createContext, useContext, type ReactNode } from 'react';

const InShellBox = createContext(false);

// Around what the shell renders as direct children of its positioned, window-filling box; a
// layer inside a dialog (a dialog opened from a dialog) is placed against the window again.
export function OverlayPlacement({ inShellBox, children }: { inShellBox: boolean; children: ReactNode }) {
  return <InShellBox.Provider value={inShellBox}>{children}</InShellBox.Provider>;
}

export function useOverlayPosition(): 'absolute' | 'fixed' {
  return useContext(InShellBox) ? 'absolute' : 'fixed';
}
