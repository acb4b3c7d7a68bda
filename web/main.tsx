// First, so that a page served without the separate boot script (the development server) still
// starts the keyring reads before anything else runs.
import { storedDataLoaded } from './boot';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { AppShell } from './app/AppShell';
import { firstFramePictures } from './app/first_frame_pictures';
import { LoginModal } from './app/lazy_parts';
import { RootBoundary } from './app/RootBoundary';
import { readShellData, startShellDataReads } from './app/useShellData';
import { apiClient } from './frame/api/client';
import { preloadPictures } from './frame/catalog/picture_preload';
import { nativeApp } from './frame/native/wrappers';
import { storedPersona } from './frame/shell/persona';
import { storedUiScale } from './frame/shell/ui_scale';
import { pageStorage } from './frame/storage/page_storage';
import { dropMissingFamilies } from './frame/ui/font_families';

// The shell tells the native side it is ready once its event listeners are registered.
// The first frame waits a moment for the first load, the launcher's version, the pictures it
// shows and, signed out, the sign-in dialog's code, so that it is drawn once and complete rather
// than as a loading state followed by more renders and layouts (a picture that comes after the
// first layout lays the page out again); a slower network gets the loading state after
// FIRST_FRAME_WAIT_MS. The dialog's chunk is asked for once this module has been evaluated: it
// imports this one, and in the web view an import made while this module was still being
// evaluated never settled.
const FIRST_FRAME_WAIT_MS = 80;
// The signed-in account and the page's other durable data are read before anything uses them.
function start() {
  const user = apiClient.getCurrentUser();
  const reads = startShellDataReads();
  const pending = readShellData(reads, storedUiScale(pageStorage), user);
  const version = nativeApp.getVersion();
  version.catch(() => undefined);
  const pictures = reads.apps.then((apps) => preloadPictures(firstFramePictures(apps, storedPersona(pageStorage)))).catch(() => undefined);
  const root = createRoot(document.getElementById('root')!);
  setTimeout(() => {
    const complete = Promise.all([pending, version.catch(() => null), user ? null : LoginModal.preload().catch(() => undefined), pictures]);
    const late = new Promise<null>((resolve) => setTimeout(() => resolve(null), FIRST_FRAME_WAIT_MS));
    // The interface fonts are narrowed to the installed families before the first layout looks
    // them up; the narrowing's own lookups (some 15 ms) run while the reads, the pictures and the
    // dialog's code are on their way.
    for (const property of ['--font-sans', '--font-mono']) dropMissingFamilies(document.documentElement, property);
    void Promise.race([complete, late]).then((settled) =>
      root.render(
        <StrictMode>
          <RootBoundary>
            <AppShell first={{ data: settled?.[0] ?? null, pending, library: reads.library }} firstVersion={{ value: settled?.[1] ?? null, pending: version }} />
          </RootBoundary>
        </StrictMode>,
      ),
    );
  }, 0);
}

void storedDataLoaded.then(start);
