// Titles, follows, packaged builds and their upload, launcher releases, pitch versions and
// submissions.
import { failure, json, type Router } from './http';
import { body, signedIn, UNAUTHORIZED } from './routes_accounts';
import { managesApp, managesTitle } from './admin_access';
import type { Json, WebApiState } from './state';

export interface StaticFiles {
  add(path: string, bytes: Buffer, contentType?: string): string;
}

export function registerTitleRoutes(router: Router, state: WebApiState, files: StaticFiles): void {
  router.on('GET', '/api/apps', (request) => {
    const user = signedIn(state, request);
    const followed = user ? (state.follows.get(user.id) ?? new Set<string>()) : new Set<string>();
    const visible = state.apps.filter(
      (app) => app.defaultAccess === 'public' || (user && (user.globalRole === 'admin' || user.projectAccess[String(app.id)] || app.ownerId === user.id)),
    );
    // What the signed-in user may do with each title, as the studio reads it, and their level on
    // it where they were given one.
    const roles = (app: Json) =>
      user
        ? {
            isOwner: app.ownerId === user.id,
            canAdmin: managesApp(user, app),
            userAccessLevel: user.projectAccess[String(app.id)] ?? app.userAccessLevel,
          }
        : {};
    return json({ apps: visible.map((app) => ({ ...app, ...roles(app), isFollowed: followed.has(String(app.id)) })) });
  });

  // Who may call these is decided before the route (admin_access.ts).
  router.on('POST', '/api/admin/apps', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    // What the page derives per user is not stored with the title.
    const { isOwner: _isOwner, canAdmin: _canAdmin, isFollowed: _isFollowed, ...app } = body(request);
    if (typeof app.id !== 'string' || app.id === '') return failure(400, 'Title id is required');
    const index = state.apps.findIndex((entry) => entry.id === app.id);
    // Only an administrator hands a title to someone else; a new title belongs to its maker.
    if (user.globalRole !== 'admin') app.ownerId = index >= 0 ? state.apps[index].ownerId : user.id;
    if (index >= 0) state.apps[index] = app;
    else state.apps.push(app);
    return json({ success: true, app });
  });

  router.on('DELETE', '/api/admin/apps/:id', (request) => {
    state.apps = state.apps.filter((app) => app.id !== request.params.id);
    return json({ success: true });
  });

  router.on('POST', '/api/apps/:id/follow', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const set = state.follows.get(user.id) ?? new Set<string>();
    set.add(request.params.id);
    state.follows.set(user.id, set);
    return json({ success: true, isFollowed: true });
  });

  router.on('DELETE', '/api/apps/:id/follow', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    state.follows.get(user.id)?.delete(request.params.id);
    return json({ success: true, isFollowed: false });
  });

  router.on('GET', '/api/user/follows', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    return json({ followedAppIds: [...(state.follows.get(user.id) ?? [])] });
  });

  router.on('GET', '/api/admin/builds/storage', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const totalBytes = state.builds.reduce((sum, build) => sum + Number(build.sizeBytes ?? 0), 0);
    return json({ totalBytes, objectCount: state.builds.length, builds: state.builds });
  });

  router.on('DELETE', '/api/admin/builds/:appId/:channel', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    state.builds = state.builds.filter((build) => !(build.appId === request.params.appId && build.channel === request.params.channel));
    return json({ success: true });
  });

  router.on('POST', '/api/admin/builds/multipart/start', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const { appId, channel, fileName, totalBytes } = body(request);
    if (typeof appId !== 'string' || typeof channel !== 'string' || typeof fileName !== 'string') {
      return failure(400, 'appId, channel and fileName are required');
    }
    const uploadId = state.nextId('upload');
    const key = `builds/${appId}/${channel}/${fileName}`;
    state.uploads.set(uploadId, { uploadId, key, appId, channel, fileName, totalBytes: Number(totalBytes ?? 0), parts: new Map() });
    return json({ uploadId, key });
  });

  router.on('POST', '/api/admin/builds/multipart/part', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const upload = state.uploads.get(request.query.get('uploadId') ?? '');
    const partNumber = Number(request.query.get('partNumber'));
    if (!upload || upload.key !== request.query.get('key')) return failure(404, 'Unknown upload');
    if (!Number.isInteger(partNumber) || partNumber < 1) return failure(400, 'Invalid part number');
    upload.parts.set(partNumber, request.raw);
    return json({ etag: `etag-${partNumber}-${request.raw.length}`, partNumber });
  });

  router.on('POST', '/api/admin/builds/multipart/complete', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const fields = body(request);
    const upload = state.uploads.get(String(fields.uploadId));
    if (!upload || upload.key !== fields.key) return failure(404, 'Unknown upload');
    const parts = Array.isArray(fields.parts) ? (fields.parts as Json[]) : [];
    const bytes = Buffer.concat(parts.map((part) => upload.parts.get(Number(part.partNumber)) ?? Buffer.alloc(0)));
    state.uploads.delete(upload.uploadId);
    // Served under the key with each part of it encoded, so any file name can be fetched back.
    const downloadUrl = files.add(`/files/${upload.key.split('/').map(encodeURIComponent).join('/')}`, bytes, 'application/zip');
    if (fields.purgeOld !== false) {
      state.builds = state.builds.filter((build) => !(build.appId === upload.appId && build.channel === upload.channel));
    }
    const build = { appId: upload.appId, channel: upload.channel, key: upload.key, sizeBytes: bytes.length, downloadUrl, version: fields.version, buildNumber: fields.buildNumber };
    state.builds.push(build);
    return json({ success: true, downloadUrl, sizeBytes: bytes.length });
  });

  router.on('POST', '/api/admin/builds/multipart/abort', (request) => {
    const { uploadId } = body(request);
    state.uploads.delete(String(uploadId));
    return json({ success: true });
  });

  router.on('GET', '/api/launcher/latest', () => json({ release: state.releases[0] ?? null }));

  router.on('GET', '/api/admin/launcher/releases', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    return json({ releases: state.releases });
  });

  router.on('POST', '/api/admin/launcher/publish', async (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const form = request.form;
    const version = form?.get('version');
    if (typeof version !== 'string' || version === '') return failure(400, 'Version is required');
    const file = form?.get('file');
    let downloadUrl = '';
    let sizeBytes = 0;
    if (file instanceof Blob) {
      const bytes = Buffer.from(await file.arrayBuffer());
      downloadUrl = files.add(`/files/launcher/${version}/tovren-launcher`, bytes, 'application/octet-stream');
      sizeBytes = bytes.length;
    }
    const release = {
      id: state.nextId('release'),
      version,
      buildNumber: Number(form?.get('buildNumber') ?? 0),
      downloadUrl,
      sizeBytes,
      releaseNotes: String(form?.get('releaseNotes') ?? ''),
      publishedAt: state.now(),
    };
    state.releases.unshift(release);
    return json({ success: true, release }, 201);
  });

  // A version's votes as the studio and the sentiment digest read them.
  const recentVotes = (pitch: Json) =>
    state.votes
      .filter((vote) => vote.pitchId === pitch.id)
      .map((vote, i) => ({
        id: `${pitch.id}_vote_${i + 1}`,
        userDisplayName: state.findUser(String(vote.userId))?.displayName,
        choice: vote.choice,
        feedbackText: vote.feedbackText ?? '',
        createdAt: vote.createdAt ?? state.now(),
      }));

  router.on('GET', '/api/admin/apps/:id/pitches', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const pitches = state.pitches
      .filter((pitch) => pitch.appId === request.params.id)
      .map((pitch) => ({ pitch, totalVotes: pitch.voteCount ?? 0, recentVotes: recentVotes(pitch) }));
    return json({ pitches });
  });

  router.on('POST', '/api/admin/apps/:id/pitches', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const fields = body(request);
    const versions = state.pitches.filter((pitch) => pitch.appId === request.params.id);
    const latest = Math.max(0, ...versions.map((pitch) => Number(pitch.versionNumber ?? 0)));
    // One live version per title: a new active one archives the one before.
    if (fields.status === 'active') for (const pitch of versions) if (pitch.status === 'active') pitch.status = 'archived';
    const app = state.apps.find((entry) => entry.id === request.params.id);
    const pitch = {
      ...fields,
      id: state.nextId('pitch'),
      appId: request.params.id,
      appName: app?.name ?? request.params.id,
      appIconUrl: app?.iconUrl ?? '',
      versionNumber: latest + 1,
      status: fields.status ?? 'draft',
      voteCount: 0,
    };
    state.pitches.push(pitch);
    return json({ success: true, pitch }, 201);
  });

  router.on('PUT', '/api/admin/apps/:id/pitches/:pitchId/status', (request) => {
    if (!signedIn(state, request)) return UNAUTHORIZED;
    const pitch = state.pitches.find((entry) => entry.id === request.params.pitchId && entry.appId === request.params.id);
    if (!pitch) return failure(404, 'Pitch not found');
    const status = body(request).status;
    if (status === 'active') for (const other of state.pitches) if (other.appId === pitch.appId && other.status === 'active') other.status = 'archived';
    pitch.status = status;
    return json({ success: true, pitch });
  });

  router.on('POST', '/api/apps/:id/submit-public', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const app = state.apps.find((entry) => entry.id === request.params.id);
    if (!app) return failure(404, 'Title not found');
    if (!managesTitle(state, user, String(app.id))) return failure(403, 'Only the title owner can submit it');
    const notes = body(request).notes;
    Object.assign(app, { submissionStatus: 'pending', submissionNotes: typeof notes === 'string' ? notes : '', submittedAt: state.now() });
    return json({ success: true, submissionStatus: 'pending' });
  });

  router.on('POST', '/api/apps/:id/cancel-submission', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const app = state.apps.find((entry) => entry.id === request.params.id);
    if (!app) return failure(404, 'Title not found');
    if (!managesTitle(state, user, String(app.id))) return failure(403, 'Only the title owner can cancel its submission');
    app.submissionStatus = 'none';
    return json({ success: true, submissionStatus: 'none' });
  });

  // The queue holds every title that was ever submitted, in any state, with its owner.
  router.on('GET', '/api/admin/submissions', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    if (user.globalRole !== 'admin') return failure(403, 'Super Admin access required');
    const submitted = state.apps.filter((app) => typeof app.submissionStatus === 'string' && app.submissionStatus !== 'none');
    const submissions = submitted.map((app) => {
      const owner = typeof app.ownerId === 'string' ? state.findUser(app.ownerId) : null;
      return { ...app, ownerDisplayName: owner?.displayName, ownerEmail: owner?.email };
    });
    return json({ submissions });
  });

  router.on('POST', '/api/apps/:id/review-submission', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    if (user.globalRole !== 'admin') return failure(403, 'Super Admin access required');
    const app = state.apps.find((entry) => entry.id === request.params.id);
    if (!app) return failure(404, 'Title not found');
    const { action, notes } = body(request);
    // The studio sends "deny"; older clients send "reject".
    if (action !== 'approve' && action !== 'reject' && action !== 'deny') return failure(400, 'Action must be approve or deny');
    const approved = action === 'approve';
    Object.assign(app, { submissionStatus: approved ? 'approved' : 'rejected', defaultAccess: approved ? 'public' : 'invite_only', submissionNotes: approved ? '' : (notes ?? '') });
    return json({ success: true, submissionStatus: app.submissionStatus });
  });
}
