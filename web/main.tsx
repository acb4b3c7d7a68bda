// First, so that a page served without the separate boot script (the development server) still
// starts the keyring reads before anything else runs.
import './boot';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { AppShell } from './app/AppShell';
import { LoginModal } from './app/lazy_parts';
import { startShellDataReads } from './app/useShellData';
import { apiClient } from './frame/api/client';

// The shell tells the native side it is ready once its event listeners are registered.
// Signed out, the sign-in dialog opens with the first frame: its code is fetched meanwhile (a
// failed fetch is tried again when the dialog shows). Not while this module is still being
// evaluated: the dialog's chunk imports this one, and in the web view such an import never settled.
if (!apiClient.getCurrentUser()) setTimeout(() => LoginModal.preload().catch(() => undefined), 0);
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppShell firstReads={startShellDataReads()} />
  </StrictMode>,
);
