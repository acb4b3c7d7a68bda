// Who may call the administration routes, decided in one place as a real service would: an
// administrator may call any of them; anyone else only those about a title they own or
// co-administer (a new title is theirs to create). Roles shown in the page decide nothing.
import { failure, type ApiReply, type ApiRequest } from './http';
import { body, signedIn, UNAUTHORIZED } from './routes_accounts';
import type { Json, StoredUser, WebApiState } from './state';

export function managesTitle(state: WebApiState, user: StoredUser, appId: string): boolean {
  if (user.globalRole === 'admin') return true;
  const app = state.apps.find((entry) => entry.id === appId);
  return app !== undefined && managesApp(user, app);
}

// The same for a title at hand: a list of every title asks it of each without looking it up.
export function managesApp(user: StoredUser, app: Json): boolean {
  return user.globalRole === 'admin' || app.ownerId === user.id || user.projectAccess[String(app.id)] === 'admin';
}

export function managesAnyTitle(state: WebApiState, user: StoredUser): boolean {
  return state.apps.some((app) => managesApp(user, app));
}

const FORBIDDEN = failure(403, 'Admin access required');

// The title an administration request is about, or null when it is about the whole service.
// `undefined` marks a request that creates a title.
function titleOf(state: WebApiState, request: ApiRequest): string | null | undefined {
  const path = request.pathname;
  if (path === '/api/admin/apps' && request.method === 'POST') {
    const id = body(request).id;
    if (typeof id !== 'string') return null;
    return state.apps.some((app) => app.id === id) ? id : undefined;
  }
  const app = /^\/api\/admin\/apps\/([^/]+)(\/|$)/.exec(path);
  if (app) return decodeURIComponent(app[1]);
  if (path === '/api/admin/builds/multipart/start') {
    const appId = body(request).appId;
    return typeof appId === 'string' ? appId : null;
  }
  const step = /^\/api\/admin\/builds\/multipart\/(part|complete|abort)$/.exec(path);
  if (step) {
    const uploadId = step[1] === 'part' ? request.query.get('uploadId') : body(request).uploadId;
    return state.uploads.get(String(uploadId))?.appId ?? null;
  }
  const build = /^\/api\/admin\/builds\/([^/]+)\/([^/]+)$/.exec(path);
  if (build && request.method === 'DELETE') return decodeURIComponent(build[1]);
  return null;
}

// A refusal for the request, or null when it may go on to its route.
export function refuseAdminRequest(state: WebApiState, request: ApiRequest): ApiReply | null {
  if (!request.pathname.startsWith('/api/admin/')) return null;
  const user = signedIn(state, request);
  if (!user) return UNAUTHORIZED;
  if (user.globalRole === 'admin') return null;
  // The storage card of the build quota belongs to everyone with a title to upload to.
  if (request.pathname === '/api/admin/builds/storage' && request.method === 'GET') return managesAnyTitle(state, user) ? null : FORBIDDEN;
  const appId = titleOf(state, request);
  if (appId === undefined) return null;
  if (appId === null) return FORBIDDEN;
  return managesTitle(state, user, appId) ? null : FORBIDDEN;
}
