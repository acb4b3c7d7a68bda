// Perforce choices of the hub: the login form's default user, which workspace a list selects,
// and the depot paths of changelist queries and syncs.
import type { CurrentUser } from '../../frame/api/types';
import type { P4ConnectionStatus, P4Workspace } from '../../frame/native/types';
import { isMaintainerAccount, maintainerP4User, MAINTAINER_NAME } from '../../frame/shell/shell_settings';

export { DEFAULT_P4_PORT as DEFAULT_P4_SERVER } from '../../frame/shell/shell_settings';

export function defaultP4User(user: CurrentUser | null, settingsUser: string | null | undefined, maintainer = MAINTAINER_NAME): string {
  const configured = settingsUser ?? '';
  if (user && !isMaintainerAccount(user, maintainer) && (configured === '' || configured === maintainerP4User(maintainer))) {
    const email = typeof user.email === 'string' ? user.email : '';
    return user.displayName ? user.displayName : email.split('@')[0];
  }
  return configured;
}

// The workspace to select when the saved one is not in the list: one whose client name holds
// the title's id without dashes, else the first; null for an empty list.
export function fallbackWorkspace(list: P4Workspace[], appId: string): string | null {
  if (list.length === 0) return null;
  const needle = appId.replace(/-/g, '');
  const named = list.find((workspace) => workspace.client.toLowerCase().includes(needle));
  return (named ?? list[0]).client;
}

export function changelistDepotPath(workspace: P4Workspace | undefined, depotPath: string | undefined): string {
  if (workspace?.stream) return `${workspace.stream.trimEnd()}/...`;
  return depotPath || '...';
}

// Undefined syncs the whole workspace.
export function syncPath(depotPath: string | undefined, changelist?: number): string | undefined {
  if (changelist === undefined) return depotPath || undefined;
  return `${depotPath || '//...'}@${changelist}`;
}

export function syncStartLine(client: string, changelist?: number): string {
  return changelist === undefined ? `Starting sync for client ${client}...` : `Starting sync for client ${client} to CL @${changelist}...`;
}

// p4's words for a server that could not be reached at all (as opposed to one that answered
// and refused), on any platform.
const NO_ANSWER = /connect to server failed|tcp connect to|connection refused|timed out/i;

// Why the connection test found no usable server, for the launch bar beside "Login to P4"; null
// while nothing was tested or the server answered.
export function connectionProblem(status: Pick<P4ConnectionStatus, 'isInstalled' | 'isReachable' | 'message'> | null, port: string): string | null {
  if (!status || status.isReachable) return null;
  const detail = (status.message ?? '').trim();
  if (status.isInstalled && (detail === '' || NO_ANSWER.test(detail))) {
    return `No Perforce server answered at ${port}.${detail ? ` ${detail}` : ''}`;
  }
  return detail || `The Perforce server at ${port} could not be reached.`;
}
