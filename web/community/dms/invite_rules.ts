// Game invites: the message text a sender writes, what a receiver reads back out of it, and
// what the card shows for the receiver's own copy of the title.
import * as v from 'valibot';
import * as decode from '../../frame/decode/fields';
import { GAME_INVITE_PREFIX } from '../../frame/presence/game_invite';
import type { Activity } from '../../frame/api/types';
import type { AppLocalState } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';

// What an invite carries, each field but the title present only when it had the right JSON type.
export interface GameInvite {
  appId: string;
  appName?: string;
  channel?: string;
  buildNumber?: number;
  sessionId?: string;
}

function firstChannel(app: Pick<CatalogApp, 'packagedConfig'>): string {
  const channels = app.packagedConfig?.channels;
  const names = channels && typeof channels === 'object' ? Object.keys(channels) : [];
  return names[0] ?? 'release';
}

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

// The message text of an invite to this title. The session goes along only when the sender is
// in a session of the same title, so the receiver can join it.
export function inviteText(app: Pick<CatalogApp, 'id' | 'name' | 'packagedConfig'>, activity: Activity | null | undefined): string {
  const channel = firstChannel(app);
  const build = app.packagedConfig?.channels?.[channel]?.buildNumber;
  const buildNumber = isCount(build) && build !== 0 ? build : 1;
  const session = activity && activity.appId === app.id ? activity.sessionId || undefined : undefined;
  return GAME_INVITE_PREFIX + JSON.stringify({ appId: app.id, appName: app.name, channel, buildNumber, sessionId: session });
}

// What an invite must name: the title. One without is no invite, and shows as the text it is.
const GameInviteRecord: decode.Decoder<GameInvite> = decode.onlyFields({
  appId: v.pipe(v.string(), v.nonEmpty()),
  appName: decode.optionalText(),
  channel: decode.optionalText(),
  buildNumber: decode.optionalCount(),
  sessionId: decode.optionalText(),
});

// The invite a message carries, or null when it is ordinary text. Invites come from other
// users: a value of the wrong type counts as absent, so a crafted invite can neither break the
// view nor hand a launch anything but text.
export function parseInvite(content: unknown): GameInvite | null {
  if (typeof content !== 'string' || !content.startsWith(GAME_INVITE_PREFIX)) return null;
  let value: unknown;
  try {
    value = JSON.parse(content.slice(GAME_INVITE_PREFIX.length));
  } catch {
    return null;
  }
  return decode.decodeOr(GameInviteRecord, value, null);
}

type InviteStatus = 'ready' | 'update' | 'not_installed';

export interface InviteCardView {
  heading: string;
  live: boolean;
  channelBadge: string | null;
  installed: boolean;
  status: InviteStatus;
  statusText: string;
  // The play button's label; null when the title is not installed.
  playLabel: string | null;
}

const STATUS_TEXT: Record<InviteStatus, string> = {
  ready: 'Installed & Ready to Play',
  update: 'Update available',
  not_installed: 'Not installed',
};

// The card, from the receiver's current install state: it turns ready as soon as the title is
// installed. The channel is shown, never compared.
export function inviteCardView(invite: GameInvite, state: Pick<AppLocalState, 'installedVersion' | 'installedBuildNumber'> | undefined): InviteCardView {
  const live = invite.sessionId !== undefined;
  const installed = typeof state?.installedVersion === 'string' && state.installedVersion !== '';
  const wanted = invite.buildNumber ?? 0;
  const have = typeof state?.installedBuildNumber === 'number' ? state.installedBuildNumber : 0;
  const ready = installed && (wanted === 0 || have >= wanted);
  const status: InviteStatus = ready ? 'ready' : installed ? 'update' : 'not_installed';
  return {
    heading: live ? '🎮 Live Match / Session' : 'Game Invite',
    live,
    channelBadge: invite.channel === undefined ? null : `${invite.channel}${invite.buildNumber ? ` • #${invite.buildNumber}` : ''}`,
    installed,
    status,
    statusText: STATUS_TEXT[status],
    playLabel: installed ? (live ? 'Join & Play' : 'Launch & Play') : null,
  };
}
