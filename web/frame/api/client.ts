// The page's one client of the web API.
import { createLocalLists, whenIdle } from '../catalog/local_lists';
import { secretStore, type SecretStore } from '../secrets/secret_store';
import { pageStorage, pageStore } from '../storage/page_storage';
import { serviceReach } from '../polling/service_reach';
import { accountOps } from './accounts';
import { adminOps } from './admin';
import { DEFAULT_API_BASE_URL, getApiBaseUrlFrom, resolveAssetUrlFor } from './base_url';
import { buildOps } from './builds';
import { chatOps } from './chat';
import { communityOps } from './community';
import { ApiContext, type ApiDeps } from './context';
import { feedbackOps } from './feedback';
import { sendWithProgress } from './progress_send';
import { sessionOps } from './session';
import { socialOps } from './social';
import { taskOps } from './tasks';
import { titleOps } from './titles';

type AsyncOps = Record<string, (...args: never[]) => Promise<unknown>>;

// The page draws before the secrets have loaded: a request made meanwhile waits for them, so that
// none goes out signed out by mistake. Once they are in, a request starts in the caller's own task
// (a heartbeat sent from a click goes out with it). The sign-in state and the local title list are
// read synchronously.
function afterSecrets<T extends AsyncOps>(ops: T, secrets: Pick<SecretStore, 'isLoaded' | 'whenLoaded'>): T {
  const wrapped: AsyncOps = {};
  for (const [name, op] of Object.entries(ops)) wrapped[name] = (...args) => (secrets.isLoaded() ? op(...args) : secrets.whenLoaded().then(() => op(...args)));
  return wrapped as T;
}

export function createApiClient(deps: ApiDeps) {
  const ctx = new ApiContext(deps);
  const { updateLocalAppCache, localApps, ...titles } = titleOps(ctx);
  // The chat's local copy is read and changed at once, like the title list.
  const { keptChatMessages, unsentChatMessages, discardUnsentChatMessage, ...chat } = chatOps(ctx);
  return {
    ...sessionOps(ctx),
    updateLocalAppCache,
    localApps,
    keptChatMessages,
    unsentChatMessages,
    discardUnsentChatMessage,
    ...afterSecrets(
      {
        ...accountOps(ctx),
        ...titles,
        ...adminOps(ctx),
        ...buildOps(ctx),
        ...chat,
        ...socialOps(ctx),
        ...feedbackOps(ctx),
        ...taskOps(ctx),
        ...communityOps(ctx),
      },
      deps.secrets,
    ),
  };
}

export type ApiClient = ReturnType<typeof createApiClient>;

function pageApiDeps(): ApiDeps {
  return {
    fetch: (input, init) => globalThis.fetch(input, init),
    sendWithProgress,
    storage: pageStorage,
    secrets: secretStore,
    lists: createLocalLists(pageStorage, console, whenIdle, pageStore.whenLargeLoaded),
    logger: console,
    defaultBaseUrl: DEFAULT_API_BASE_URL,
    now: () => new Date(),
    random: Math.random,
    onSuccess: () => serviceReach.answered(),
  };
}

// The page's client. The token is read from the secret store at every call.
export const apiClient: ApiClient = createApiClient(pageApiDeps());

export function getApiBaseUrl(): string {
  return getApiBaseUrlFrom(pageStorage);
}

export function resolveAssetUrl(url: unknown): string | undefined {
  return resolveAssetUrlFor(getApiBaseUrl(), url);
}
