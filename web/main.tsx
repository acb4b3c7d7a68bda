import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { Placeholder } from './frame/Placeholder';
import { markNativeReady } from './frame/native/bridge';
import { migrateLegacyToken, secretStore } from './frame/secrets/secret_store';
import { pageStorage } from './frame/storage/page_storage';

async function start(): Promise<void> {
  // The web API client reads the token synchronously, so the secrets are loaded first.
  await secretStore.preload();
  await migrateLegacyToken(secretStore, pageStorage);
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <Placeholder />
    </StrictMode>,
  );
  void markNativeReady();
}

void start();
