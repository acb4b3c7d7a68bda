// Accounts, the administration of users and their access, and the currency.
import { failure, json, type ApiReply, type ApiRequest, type Router } from './http';
import { managesTitle } from './admin_access';
import { publicUser, type Json, type StoredUser, type WebApiState } from './state';

export function signedIn(state: WebApiState, request: ApiRequest): StoredUser | null {
  return state.userForToken(request.token);
}

export const UNAUTHORIZED: ApiReply = failure(401, 'Unauthorized');

// A handler for signed-in callers only: anyone else is refused before it runs.
export function requireUser(state: WebApiState) {
  return (handler: (request: ApiRequest, user: StoredUser) => ApiReply) => (request: ApiRequest): ApiReply => {
    const user = signedIn(state, request);
    return user ? handler(request, user) : UNAUTHORIZED;
  };
}

export function body(request: ApiRequest): Json {
  return request.body !== null && typeof request.body === 'object' && !Buffer.isBuffer(request.body) ? (request.body as Json) : {};
}

export function registerAccountRoutes(router: Router, state: WebApiState): void {
  router.on('GET', '/api/health', () => json({ status: 'ok', timestamp: state.now() }));

  router.on('POST', '/api/auth/login', (request) => {
    const { email, password } = body(request);
    const user = typeof email === 'string' ? state.findUser(email) : null;
    if (!user || user.password !== password) return failure(401, 'Invalid email or password');
    return json({ token: state.issueToken(user), user: publicUser(user) });
  });

  router.on('POST', '/api/auth/register', (request) => {
    const { email, password, displayName } = body(request);
    if (typeof email !== 'string' || typeof password !== 'string' || password.length < 6) {
      return failure(400, 'Email and a password of at least 6 characters are required');
    }
    if (state.findUser(email)) return failure(409, 'An account with this email already exists');
    const user = state.addUser({ email, password, ...(typeof displayName === 'string' ? { displayName } : {}) });
    return json({ token: state.issueToken(user), user: publicUser(user) }, 201);
  });

  router.on('GET', '/api/auth/me', (request) => {
    const user = signedIn(state, request);
    return user ? json({ user: publicUser(user) }) : UNAUTHORIZED;
  });

  router.on('PUT', '/api/auth/profile', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const { displayName } = body(request);
    if (typeof displayName !== 'string' || displayName.trim() === '') return failure(400, 'Display name is required');
    user.displayName = displayName.trim();
    return json({ user: publicUser(user) });
  });

  router.on('PUT', '/api/auth/change-password', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const { currentPassword, newPassword } = body(request);
    if (currentPassword !== user.password) return failure(400, 'Current password is incorrect');
    if (typeof newPassword !== 'string' || newPassword.length < 6) return failure(400, 'New password is too short');
    user.password = newPassword;
    return json({ success: true });
  });

  router.on('POST', '/api/users/avatar', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const data = body(request).avatarData;
    if (typeof data !== 'string' && !request.form?.get('avatar')) return failure(400, 'No avatar given');
    user.avatarUrl = `/avatars/${user.id}.webp`;
    return json({ avatarUrl: user.avatarUrl, user: publicUser(user) });
  });

  router.on('DELETE', '/api/users/avatar', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    delete user.avatarUrl;
    return json({ user: publicUser(user) });
  });

  const adminOnly = (request: ApiRequest): StoredUser | ApiReply => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    return user.globalRole === 'admin' ? user : failure(403, 'Admin access required');
  };
  const isReply = (value: StoredUser | ApiReply): value is ApiReply => !('email' in value);

  router.on('GET', '/api/admin/users', (request) => {
    const admin = adminOnly(request);
    return isReply(admin) ? admin : json({ users: state.users.map(publicUser) });
  });

  router.on('POST', '/api/admin/users', (request) => {
    const admin = adminOnly(request);
    if (isReply(admin)) return admin;
    const { email, displayName, password, globalRole } = body(request);
    if (typeof email !== 'string' || typeof password !== 'string') return failure(400, 'Email and password are required');
    if (state.findUser(email)) return failure(409, 'An account with this email already exists');
    const user = state.addUser({
      email,
      password,
      ...(typeof displayName === 'string' ? { displayName } : {}),
      ...(typeof globalRole === 'string' ? { globalRole } : {}),
    });
    return json({ success: true, userId: user.id }, 201);
  });

  router.on('PUT', '/api/admin/users/:id', (request) => {
    const admin = adminOnly(request);
    if (isReply(admin)) return admin;
    const user = state.findUser(request.params.id);
    if (!user) return failure(404, 'User not found');
    const { displayName, globalRole } = body(request);
    if (typeof displayName === 'string') user.displayName = displayName;
    if (typeof globalRole === 'string') user.globalRole = globalRole;
    return json({ success: true });
  });

  router.on('PUT', '/api/admin/users/:id/access', (request) => {
    const admin = adminOnly(request);
    if (isReply(admin)) return admin;
    const user = state.findUser(request.params.id);
    if (!user) return failure(404, 'User not found');
    const assignments = body(request).assignments;
    user.projectAccess = {};
    for (const entry of Array.isArray(assignments) ? (assignments as Json[]) : []) {
      if (typeof entry.appId === 'string' && typeof entry.accessLevel === 'string') user.projectAccess[entry.appId] = entry.accessLevel;
    }
    return json({ success: true });
  });

  router.on('DELETE', '/api/admin/users/:id', (request) => {
    const admin = adminOnly(request);
    if (isReply(admin)) return admin;
    // A service never lets an administrator lock themselves out by removing their own account.
    if (admin.id === request.params.id) return failure(400, 'You cannot delete your own account');
    const before = state.users.length;
    state.users = state.users.filter((user) => user.id !== request.params.id);
    return before === state.users.length ? failure(404, 'User not found') : json({ success: true });
  });

  router.on('PUT', '/api/admin/users/:id/password', (request) => {
    const admin = adminOnly(request);
    if (isReply(admin)) return admin;
    const user = state.findUser(request.params.id);
    const { password } = body(request);
    if (!user) return failure(404, 'User not found');
    if (typeof password !== 'string' || password.length < 6) return failure(400, 'Password is too short');
    user.password = password;
    return json({ success: true });
  });

  router.on('POST', '/api/admin/users/:id/tovren-bucks', (request) => {
    const admin = adminOnly(request);
    if (isReply(admin)) return admin;
    const user = state.findUser(request.params.id);
    if (!user) return failure(404, 'User not found');
    const { amount, type } = body(request);
    if (typeof amount !== 'number') return failure(400, 'Amount must be a number');
    user.tovrenBucks = type === 'set' ? amount : user.tovrenBucks + amount;
    return json({ success: true, newBalance: user.tovrenBucks });
  });

  router.on('GET', '/api/users/me/tovren-bucks', (request) => {
    const user = signedIn(state, request);
    return user ? json({ balance: user.tovrenBucks, transactions: [] }) : UNAUTHORIZED;
  });

  router.on('GET', '/api/users/:id/profile', (request) => {
    const user = state.findUser(request.params.id);
    if (!user) return failure(404, 'User not found');
    const presence = state.presence.get(user.id);
    return json({ profile: { ...publicUser(user), isOnline: presence?.online ?? false, activity: presence?.activity ?? null } });
  });

  // A title's collaborators: its owner first, then everyone with an access level on it. Only
  // whoever manages the title may change them, and the owner's entry cannot be revoked.
  router.on('GET', '/api/apps/:id/access', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const appId = request.params.id;
    const ownerId = state.apps.find((app) => app.id === appId)?.ownerId;
    const entry = (user: StoredUser, accessLevel: string, isOwner: boolean) => ({ userId: user.id, displayName: user.displayName, email: user.email, accessLevel, isOwner });
    const owner = typeof ownerId === 'string' ? state.findUser(ownerId) : null;
    const collaborators = [
      ...(owner ? [entry(owner, 'admin', true)] : []),
      ...state.users.filter((user) => user !== owner && user.projectAccess[appId]).map((user) => entry(user, user.projectAccess[appId], false)),
    ];
    return json({ collaborators });
  });

  router.on('POST', '/api/apps/:id/access', (request) => {
    const caller = signedIn(state, request);
    if (!caller) return UNAUTHORIZED;
    if (!managesTitle(state, caller, request.params.id)) return failure(403, 'Only the title owner or an administrator can grant access');
    const { emailOrId, accessLevel } = body(request);
    const user = typeof emailOrId === 'string' ? state.findUser(emailOrId) : null;
    if (!user) return failure(404, 'User not found');
    user.projectAccess[request.params.id] = typeof accessLevel === 'string' ? accessLevel : 'playtester';
    return json({ success: true, collaborator: { userId: user.id, displayName: user.displayName } });
  });

  router.on('DELETE', '/api/apps/:id/access/:userId', (request) => {
    const caller = signedIn(state, request);
    if (!caller) return UNAUTHORIZED;
    if (!managesTitle(state, caller, request.params.id)) return failure(403, 'Only the title owner or an administrator can revoke access');
    const user = state.findUser(request.params.userId);
    if (!user) return failure(404, 'User not found');
    if (state.apps.find((app) => app.id === request.params.id)?.ownerId === user.id) return failure(400, "The owner's access cannot be revoked");
    delete user.projectAccess[request.params.id];
    return json({ success: true });
  });
}
