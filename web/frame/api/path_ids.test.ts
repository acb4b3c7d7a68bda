import { describe, expect, it } from 'vitest';
import type { ApiClient } from './client';
import { harness } from '../testing/api_fakes';

// An id is outside data: whatever it holds, it stays one segment of the path it is placed in.
const ID = 'a/../b?c#d e';
const E = encodeURIComponent(ID);

const CALLS: [string, (c: ApiClient) => Promise<unknown>, string][] = [
  ['deleteChatMessage', (c) => c.deleteChatMessage(ID), `DELETE /chat/messages/${E}`],
  ['removeFriend', (c) => c.removeFriend(ID), `DELETE /friends/${E}`],
  ['updateGroupDMTitle', (c) => c.updateGroupDMTitle(ID, 't'), `PATCH /dm/groups/${E}`],
  ['addGroupDMParticipants', (c) => c.addGroupDMParticipants(ID, ['u']), `POST /dm/groups/${E}/participants`],
  ['leaveGroupDM', (c) => c.leaveGroupDM(ID, ID), `DELETE /dm/groups/${E}/participants/${E}`],
  ['deleteDMMessage', (c) => c.deleteDMMessage(ID), `DELETE /dm/messages/${E}`],
  ['getUserProfile', (c) => c.getUserProfile(ID), `GET /users/${E}/profile`],
  ['updateUser', (c) => c.updateUser(ID, { displayName: 'd' }), `PUT /admin/users/${E}`],
  ['updateUserAccess', (c) => c.updateUserAccess(ID, []), `PUT /admin/users/${E}/access`],
  ['deleteUser', (c) => c.deleteUser(ID), `DELETE /admin/users/${E}`],
  ['resetUserPassword', (c) => c.resetUserPassword(ID, 'p'), `PUT /admin/users/${E}/password`],
  ['deleteApp', (c) => c.deleteApp(ID), `DELETE /admin/apps/${E}`],
];

describe('ids in web API paths', () => {
  it.each(CALLS)('%s encodes the id', async (_name, call, request) => {
    const h = harness();
    await h.signIn();
    await call(h.client).catch(() => undefined);
    expect(h.calls.map((c) => `${c.method} ${c.path}`)).toContain(request);
  });
});
