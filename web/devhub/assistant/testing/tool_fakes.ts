// Fakes for the tools' tests: a catalogue, a context with recording shell callbacks, the native
// side as stubs, and the page's real web API client over a scripted fetch.
import { vi } from 'vitest';
import type { CatalogApp } from '../../../frame/catalog/types';
import type { CurrentUser } from '../../../frame/api/types';
import type { LauncherSettings, P4SyncProgressPayload } from '../../../frame/native/types';
import { harness } from '../../../frame/testing/api_fakes';
import type { AgentToolCall, AgentToolContext, ToolServices } from '../tool_types';

export function title(id: string, name: string, config?: Record<string, unknown>): CatalogApp {
  return { id, name, developmentConfig: config && { enabled: true, engineVersion: '', ...config } } as unknown as CatalogApp;
}

export const VANTREL = title('vantrel', 'Vantrel', { engine: 'godot', engineVersion: '4.3' });
export const OMBERTIDE = title('ombertide', 'Ombertide', { engine: 'unreal', engineVersion: '5.3', sourceControl: 'perforce', projectRelativePath: 'Omb/Omb.uproject', customArgs: ['-log'] });
export const FORGE = title('forge-run', 'Forge Run', { engine: 'custom', sourceControl: 'perforce', customLaunchCommand: 'rm -rf /' });

export const USER = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user' } as CurrentUser;
export const SETTINGS: LauncherSettings = { p4Port: 'ssl:p4.test:1666', p4User: 'pat', defaultInstallDir: '', theme: 'dark', kvscExecutablePath: '/opt/kvsc/kvsc', kvscGuiExecutablePath: '/opt/kvsc/gui' };

export function context(fields: Partial<AgentToolContext> = {}): AgentToolContext {
  return {
    apps: [VANTREL, OMBERTIDE, FORGE],
    selectedApp: OMBERTIDE,
    appStates: {},
    settings: SETTINGS,
    currentUser: USER,
    personaMode: 'developer',
    onSelectApp: vi.fn(),
    onNavigateView: vi.fn(),
    onSetActivity: vi.fn(),
    ...fields,
  };
}

export function call(tool: string, parameters: Record<string, unknown> = {}, id = 'call_1'): AgentToolCall {
  return { id, tool, parameters };
}

export interface FakeSide {
  services: ToolServices;
  web: ReturnType<typeof harness>;
  native: {
    testConnection: ReturnType<typeof vi.fn>;
    syncProject: ReturnType<typeof vi.fn>;
    checkStatus: ReturnType<typeof vi.fn>;
    kvscSync: ReturnType<typeof vi.fn>;
    launchGodot: ReturnType<typeof vi.fn>;
    launchUnreal: ReturnType<typeof vi.fn>;
  };
  // Progress events of a Perforce sync, as the native side would send them.
  emitP4(event: Partial<P4SyncProgressPayload>): void;
  listening(): number;
}

export function fakeSide(): FakeSide {
  const handlers = new Set<(event: P4SyncProgressPayload) => void>();
  const native = {
    testConnection: vi.fn(async () => ({ isInstalled: true, isReachable: true, isLoggedIn: true, serverVersion: '2024.1', message: '' })),
    syncProject: vi.fn(async () => null),
    checkStatus: vi.fn(async () => ({ isCliInstalled: true, cliPath: '/opt/kvsc/kvsc', cliVersion: 'kvsc 0.3.1', isGuiInstalled: false, guiPath: null })),
    kvscSync: vi.fn(async () => ({ depotId: 'd', fromRevision: 4, toRevision: 7, downloads: [{ path: 'a', revision: 7, sizeBytes: 1 }], deletes: [] })),
    launchGodot: vi.fn(async () => 4242),
    launchUnreal: vi.fn(async () => 5151),
  };
  const web = harness();
  const services: ToolServices = {
    api: web.client,
    p4: { testConnection: native.testConnection, syncProject: native.syncProject },
    kvsc: { checkStatus: native.checkStatus, sync: native.kvscSync },
    engines: { launchGodot: native.launchGodot, launchUnreal: native.launchUnreal },
    onP4Progress: async (handler) => {
      handlers.add(handler);
      return () => void handlers.delete(handler);
    },
  };
  return {
    services,
    web,
    native,
    emitP4: (event) => handlers.forEach((handler) => handler({ appId: 'ombertide', line: '', filesCompleted: 0, isDone: false, error: null, ...event })),
    listening: () => handlers.size,
  };
}
