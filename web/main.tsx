import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { AppShell } from './app/AppShell';
import { migrateLegacyToken, secretStore } from './frame/secrets/secret_store';
import { pageStorage } from './frame/storage/page_storage';

// The shell tells the native side it is ready once its event listeners are registered.
async function start(): Promise<void> {
  // The web API client reads the token synchronously, so the secrets are loaded first.
  await secretStore.preload();
  await migrateLegacyToken(secretStore, pageStorage);
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <AppShell />
    </StrictMode>,
  );
}

void start();
