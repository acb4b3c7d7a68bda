// Shared pieces of the studio's component tests: a recording stand-in for the web API client,
// a catalogue, users and a way to render the studio.
import { act, render } from '@testing-library/react';
import { vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import { AdminStudio, type AdminStudioProps } from '../AdminStudio';

export type FakeApi = Record<string, ReturnType<typeof vi.fn>>;

// What each call answers unless a test says otherwise.
function defaultReplies(): Record<string, unknown> {
  return {
    getR2StorageSummary: { totalBytes: 0 },
    getAppAccess: [],
    getAdminFeedback: [],
    getPendingSubmissions: [],
    fetchUsers: [],
    getLauncherReleases: [],
    fetchAppPitchVersions: [],
    deletePackagedBuild: undefined,
  };
}

// Every method the studio calls becomes a mock that answers from `defaultReplies`, so a test
// can read which calls were made, in order, by name.
export function fakeApi(): FakeApi {
  const mocks: FakeApi = {};
  return new Proxy(mocks, {
    get(target, name: string) {
      if (!(name in target)) {
        const replies = defaultReplies();
        target[name] = vi.fn(async () => replies[name]);
      }
      return target[name];
    },
  });
}

export function calledNames(api: FakeApi): string[] {
  return Object.entries(api)
    .filter(([, mock]) => mock.mock.calls.length > 0)
    .map(([name]) => name)
    .sort();
}

export const title = (id: string, fields: Partial<CatalogApp> = {}): CatalogApp =>
  ({ id, name: id.toUpperCase(), tagline: '', description: '', tags: [], defaultAccess: 'invite_only', submissionStatus: 'none', ...fields }) as unknown as CatalogApp;

export const user = (globalRole: string, id = 'u1'): CurrentUser =>
  ({ id, email: `${id}@x.test`, displayName: id, globalRole, projectAccess: {}, tovrenBucks: 0 }) as unknown as CurrentUser;

export async function settle() {
  for (let i = 0; i < 5; i += 1) await act(async () => undefined);
}

export async function renderStudio(props: Partial<AdminStudioProps> = {}) {
  const all: AdminStudioProps = {
    apps: [],
    onSaveApp: vi.fn(async () => undefined),
    onDeleteApp: vi.fn(),
    onClose: vi.fn(),
    currentUser: user('user'),
    initialAppId: null,
    onOpenAiAssistant: vi.fn(),
    ...props,
  };
  const view = render(<AdminStudio {...all} />);
  await settle();
  return { ...view, props: all };
}
