import { describe, expect, it } from 'vitest';
import type { Activity } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { inviteCardView, inviteText, parseInvite, type GameInvite } from './invite_rules';

const channel = (buildNumber: unknown) => ({ version: '1.0', buildNumber, downloadUrl: '', sizeBytes: 0, releaseNotes: '', updatedAt: '' });
const title = (packagedConfig?: unknown) => ({ id: 'a1', name: 'Demo', packagedConfig }) as unknown as CatalogApp;
const playing = (appId: string, sessionId?: unknown) => ({ type: 'playing', text: 'Playing', appId, sessionId }) as Activity;

describe('the text of an invite', () => {
  it.each<[string, CatalogApp, Activity | null, string]>([
    ['the first channel in the order given, with the session of the same title', title({ channels: { beta: channel(7), release: channel(9) } }), playing('a1', 's-42'), '{"appId":"a1","appName":"Demo","channel":"beta","buildNumber":7,"sessionId":"s-42"}'],
    ['no packaged configuration: "release" and build 1', title(undefined), null, '{"appId":"a1","appName":"Demo","channel":"release","buildNumber":1}'],
    ['packaged configuration without channels', title({ channels: {} }), null, '{"appId":"a1","appName":"Demo","channel":"release","buildNumber":1}'],
    ['a build number of 0 becomes 1', title({ channels: { beta: channel(0) } }), null, '{"appId":"a1","appName":"Demo","channel":"beta","buildNumber":1}'],
    ['a build number that is no number becomes 1', title({ channels: { beta: channel('7') } }), null, '{"appId":"a1","appName":"Demo","channel":"beta","buildNumber":1}'],
    ['playing another title sends no session', title({ channels: { beta: channel(7) } }), playing('other', 's-42'), '{"appId":"a1","appName":"Demo","channel":"beta","buildNumber":7}'],
    ['playing the title outside a session sends no session', title({ channels: { beta: channel(7) } }), playing('a1'), '{"appId":"a1","appName":"Demo","channel":"beta","buildNumber":7}'],
    ['an empty session id is no session', title({ channels: { beta: channel(7) } }), playing('a1', ''), '{"appId":"a1","appName":"Demo","channel":"beta","buildNumber":7}'],
  ])('%s', (_name, app, activity, json) => expect(inviteText(app, activity)).toBe(`TOVREN_INVITE:${json}`));
});

describe('reading an invite', () => {
  it.each<[string, string, GameInvite | null]>([
    ['a whole invite', 'TOVREN_INVITE:{"appId":"a1","appName":"Demo","channel":"beta","buildNumber":7,"sessionId":"s-42"}', { appId: 'a1', appName: 'Demo', channel: 'beta', buildNumber: 7, sessionId: 's-42' }],
    // An invite without its title would open an empty title page: it is text.
    ['an invite without a title is text', 'TOVREN_INVITE:{}', null],
    ['an invite with an empty title is text', 'TOVREN_INVITE:{"appId":"","appName":"Demo"}', null],
    ['invalid JSON is text', 'TOVREN_INVITE:{"appId":', null],
    ['JSON null is text', 'TOVREN_INVITE:null', null],
    ['a JSON number is text', 'TOVREN_INVITE:42', null],
    ['a JSON list is text', 'TOVREN_INVITE:["a1"]', null],
    ['the prefix is case-sensitive', 'tovren_invite:{"appId":"a1"}', null],
    ['leading white space disqualifies it', ' TOVREN_INVITE:{"appId":"a1"}', null],
    ['plain text', 'hello', null],
    // Invites come from other users: anything of the wrong type is left out.
    ['a session that is an object is no session', 'TOVREN_INVITE:{"appId":"a1","sessionId":{"$gt":""}}', { appId: 'a1' }],
    ['a session that is a number is no session', 'TOVREN_INVITE:{"appId":"a1","sessionId":42}', { appId: 'a1' }],
    ['texts that are numbers, lists or objects are absent', 'TOVREN_INVITE:{"appId":"a1","appName":["x"],"channel":{"a":1}}', { appId: 'a1' }],
    ['a title that is a number is text', 'TOVREN_INVITE:{"appId":7}', null],
    ['keys an invite does not have are left out', 'TOVREN_INVITE:{"appId":"a1","exec":"rm -rf"}', { appId: 'a1' }],
    ['a build number written as digits is that number', 'TOVREN_INVITE:{"appId":"a1","buildNumber":"7"}', { appId: 'a1', buildNumber: 7 }],
    ['a build number written as other text is absent', 'TOVREN_INVITE:{"appId":"a1","buildNumber":"seven"}', { appId: 'a1' }],
    ['a build number too large for a number is absent', 'TOVREN_INVITE:{"appId":"a1","buildNumber":1e400}', { appId: 'a1' }],
  ])('%s', (_name, content, expected) => expect(parseInvite(content)).toEqual(expected));

  it('reads back what a sender wrote', () => {
    const text = inviteText(title({ channels: { beta: channel(7) } }), playing('a1', 's-42'));
    expect(parseInvite(text)).toEqual({ appId: 'a1', appName: 'Demo', channel: 'beta', buildNumber: 7, sessionId: 's-42' });
  });
});

describe('the card of an invite', () => {
  const live: GameInvite = { appId: 'a1', appName: 'Demo', channel: 'beta', buildNumber: 7, sessionId: 's-42' };
  const plain: GameInvite = { appId: 'a1', appName: 'Demo', channel: 'beta', buildNumber: 7 };
  it.each<[string, GameInvite, object | undefined, Partial<ReturnType<typeof inviteCardView>>]>([
    ['not installed', plain, undefined, { status: 'not_installed', statusText: 'Not installed', installed: false, playLabel: null }],
    ['an empty installed version is not installed', plain, { installedVersion: '', installedBuildNumber: 9 }, { status: 'not_installed', playLabel: null }],
    ['the same build is ready', plain, { installedVersion: '1.0', installedBuildNumber: 7 }, { status: 'ready', statusText: 'Installed & Ready to Play', playLabel: 'Launch & Play' }],
    ['an older build still plays, as an update', plain, { installedVersion: '0.9', installedBuildNumber: 6 }, { status: 'update', statusText: 'Update available', playLabel: 'Launch & Play' }],
    ['no installed build number counts as 0', plain, { installedVersion: '0.9' }, { status: 'update' }],
    ['an invite without a build number takes any build', { appId: 'a1' }, { installedVersion: '0.1', installedBuildNumber: 1 }, { status: 'ready', channelBadge: null }],
    ['a build number of 0 takes any build', { appId: 'a1', channel: 'beta', buildNumber: 0 }, { installedVersion: '0.1' }, { status: 'ready', channelBadge: 'beta' }],
    ['a session makes it a live match to join', live, { installedVersion: '1.0', installedBuildNumber: 7 }, { heading: '🎮 Live Match / Session', live: true, playLabel: 'Join & Play', channelBadge: 'beta • #7' }],
    ['without a session it is a plain invite', plain, { installedVersion: '1.0', installedBuildNumber: 7 }, { heading: 'Game Invite', live: false, channelBadge: 'beta • #7' }],
  ])('%s', (_name, invite, state, expected) => expect(inviteCardView(invite, state)).toMatchObject(expected));
});
