// Canned answers for commands while the page runs outside the launcher's web view. The sample
// names and paths are development data only.

const MOCK_PREFIX = '[Mock Native]';
const REDACTED = '[redacted]';

function isSecretKey(key: string): boolean {
  return key === 'token' || key === 'password' || key.endsWith('ApiKey');
}

// A copy of the arguments fit for the console: credentials are replaced at any depth.
export function redactForLog(value: unknown, command?: string): unknown {
  if (Array.isArray(value)) return value.map((item) => redactForLog(item));
  if (value === null || typeof value !== 'object') return value;
  const out: Record<string, unknown> = {};
  for (const [key, inner] of Object.entries(value as Record<string, unknown>)) {
    const secret = isSecretKey(key) || (command === 'set_secret' && key === 'value');
    out[key] = secret && inner != null && inner !== '' ? REDACTED : redactForLog(inner);
  }
  return out;
}

const GODOT_SAMPLE_PATH = 'C:/Data/Godot451/Godot_v4.5.1-stable_win64.exe';
const KVSC_CLI_SAMPLE_PATH = 'C:/Data/TovrenSourceControl/target/release/kvsc.exe';
const KVSC_GUI_SAMPLE_PATH = 'C:/Data/TovrenSourceControl/TovrenSourceControl.exe';

function cannedAnswer(command: string, args: Record<string, unknown>): unknown {
  switch (command) {
    case 'p4_check_installed':
      return [true, 'Perforce 2023.2 Mock'];
    case 'p4_test_connection':
      return {
        isInstalled: true,
        isReachable: true,
        isLoggedIn: true,
        serverVersion: 'P4D/LINUX26X86_64/2023.2/2535420',
        message: 'Connected to the Perforce server (mock mode).',
      };
    case 'p4_list_workspaces':
      return [
        {
          client: 'sample_dev_QLMR_main',
          owner: 'sample.dev',
          host: 'SAMPLE-WORKSTATION',
          root: 'C:/Data/Projects/QLMR',
          stream: '//depot/QLMR/main',
          description: 'Unreal project workspace (sample)',
        },
        {
          client: 'sample_dev_godot_proto',
          owner: 'sample.dev',
          host: 'SAMPLE-WORKSTATION',
          root: 'C:/Data/Projects/GodotPrototype',
          stream: null,
          description: 'Godot prototype workspace (sample)',
        },
      ];
    case 'detect_unreal_engines':
      return [
        {
          engineType: 'unreal',
          version: '5.8',
          executablePath: 'C:/Program Files/Epic Games/UE_5.8/Engine/Binaries/Win64/UnrealEditor.exe',
          rootDir: 'C:/Program Files/Epic Games/UE_5.8',
        },
      ];
    case 'detect_godot_engines':
      return [{ engineType: 'godot', version: 'Godot 4.5.1', executablePath: GODOT_SAMPLE_PATH, rootDir: 'C:/Data/Godot451' }];
    case 'kvsc_check_status':
      return {
        isCliInstalled: true,
        cliPath: KVSC_CLI_SAMPLE_PATH,
        cliVersion: 'kvsc 0.1.0',
        isGuiInstalled: true,
        guiPath: KVSC_GUI_SAMPLE_PATH,
      };
    case 'kvsc_get_info':
      return {
        workspaceId: 'vantrel-dev',
        depotId: 'vantrel',
        serverUrl: 'http://127.0.0.1:8080',
        lastSyncRev: 2,
        root: args.dir || args.workspacePath || 'C:/Data/GodotProjects/vantrel',
        isGodotProject: true,
        godotProjectName: 'Vantrel',
        trackedFilesCount: 657,
      };
    case 'kvsc_sync':
      return { depotId: 'vantrel', fromRevision: 1, toRevision: 2, downloads: [], deletes: [] };
    case 'kvsc_get_changes':
      return [
        {
          id: 2,
          depotId: 'vantrel',
          revision: 2,
          username: 'sample.dev',
          description: 'Tune ball physics and lobby flow',
          submittedAt: '2026-03-08T18:30:00Z',
          filesCount: 14,
        },
        {
          id: 1,
          depotId: 'vantrel',
          revision: 1,
          username: 'sample.dev',
          description: 'Initial import',
          submittedAt: '2026-03-07T12:00:00Z',
          filesCount: 643,
        },
      ];
    case 'kvsc_launch_godot':
    case 'kvsc_launch_gui':
    case 'send_desktop_notification':
      return undefined;
    case 'get_launcher_settings':
      return {
        p4Port: 'ssl:perforce.sample.invalid:1666',
        p4User: 'sample.dev',
        defaultInstallDir: 'C:/TovrenGames/Games',
        godotExecutablePath: GODOT_SAMPLE_PATH,
        unrealEnginePaths: { '5.8': 'C:/Program Files/Epic Games/UE_5.8' },
        kvscExecutablePath: KVSC_CLI_SAMPLE_PATH,
        kvscGuiExecutablePath: KVSC_GUI_SAMPLE_PATH,
        theme: 'dark',
      };
    case 'get_app_states':
      return {
        quellmoor: {
          appId: 'quellmoor',
          selectedWorkspace: 'sample_dev_QLMR_main',
          localPathOverride: 'C:/Data/Projects/QLMR',
          selectedChannel: 'release',
          lastSyncedCl: 1042,
        },
      };
    // Commands that answer with a list answer with an empty one: an object would break the
    // views that read them.
    case 'p4_get_changelists':
    case 'scan_workspace_projects':
      return [];
    default:
      return {};
  }
}

export function standaloneInvoke(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const given = args ?? {};
  console.log(`${MOCK_PREFIX} ${command}`, redactForLog(given, command));
  return Promise.resolve(cannedAnswer(command, given));
}
