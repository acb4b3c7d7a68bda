import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { AppShell } from './app/AppShell';
import { migrateLegacyToken, secretStore } from './frame/secrets/secret_store';
import { pageStorage } from './frame/storage/page_storage';

// The first frame does not wait for the keyring: the web API client and the parts of the page
// that load later wait for the secrets instead. The shell tells the native side it is ready once
// its event listeners are registered.
void secretStore.preload((store) => migrateLegacyToken(store, pageStorage));
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
