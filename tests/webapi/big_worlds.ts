// Worlds of a given size for the stand-in web API: a long channel, a large catalogue, many friends
// and a long conversation, made from a fixed seed so that every run sees the same world. The
// page benchmark and the long-list browser test seed the stand-in with them; the figures of
// the worlds are in WORLD_SIZES.
import type { Json, StoredUser, WebApiState } from './state';

export interface WorldSize {
  messages: number;
  titles: number;
  friends: number;
  conversationMessages: number;
  // A pitch's screenshots, and the reports of a studio's title.
  screenshots: number;
  feedback: number;
}

export const WORLD_SIZES: Record<'small' | 'medium' | 'big' | 'huge', WorldSize> = {
  small: { messages: 20, titles: 5, friends: 3, conversationMessages: 10, screenshots: 3, feedback: 50 },
  medium: { messages: 1_000, titles: 500, friends: 2_000, conversationMessages: 5_000, screenshots: 1_000, feedback: 500 },
  big: { messages: 10_000, titles: 5_000, friends: 2_000, conversationMessages: 5_000, screenshots: 10_000, feedback: 5_000 },
  // The channel and catalogue that show how the page's times grow with a list's length.
  huge: { messages: 50_000, titles: 20_000, friends: 2_000, conversationMessages: 5_000, screenshots: 10_000, feedback: 5_000 },
};

// The account every world is seen by.
export const VIEWER = { id: 'user_viewer', email: 'viewer@scale.test', password: 'viewer-password', displayName: 'Vera Viewer' };
export const CHAT_APP = 'scale-arena';
export const CHAT_CHANNEL = `chan_${CHAT_APP}_general`;
export const QUIET_CHANNEL = `chan_${CHAT_APP}_quiet`;
const START = Date.parse('2026-01-05T08:00:00Z');

// A small deterministic generator (mulberry32), so a world is the same at every run.
export function randomFrom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WORDS = (
  'patch build lobby sprint grapple checkpoint ghost replay shader frame tick rollback netcode boss ' +
  'arena loot crafting quest map biome spawn respawn lag server client texture sound music level ' +
  'save load menu input gamepad keyboard mouse camera physics ragdoll collision jump dash combo'
).split(' ');
const NAMES = 'Ada Bo Cyra Dev Emi Finn Gia Hale Ivo Juno Kai Lea Milo Nia Oren Pia Quin Rhea Sol Tam'.split(' ');
const GENRES = 'Action Adventure Arcade Racing Puzzle Strategy Simulation RPG Roguelike Platformer Shooter Horror Survival Sandbox Co-op Multiplayer Stealth Rhythm Sports Fighting Casual Narrative Tactics Tower-Defense Metroidvania Crafting Open-World Card Party Exploration'.split(' ');

function pick<T>(random: () => number, list: readonly T[]): T {
  return list[Math.floor(random() * list.length)];
}

function sentence(random: () => number, min: number, max: number): string {
  const count = min + Math.floor(random() * (max - min + 1));
  const words = Array.from({ length: count }, () => pick(random, WORDS));
  const text = words.join(' ');
  return text.charAt(0).toUpperCase() + text.slice(1) + '.';
}

// A message body as people write them: mostly a line, sometimes several, now and then inline
// code or a fenced block.
function messageText(random: () => number, index: number): string {
  const roll = random();
  if (index % 37 === 5) return `Repro steps:\n\`\`\`\nload level ${index % 9}\nspawn ${pick(random, WORDS)} x${1 + (index % 4)}\nassert frame < 16ms\n\`\`\``;
  if (roll < 0.15) return `${sentence(random, 3, 9)}\n${sentence(random, 4, 12)}`;
  if (roll < 0.25) return `${sentence(random, 2, 6)} Try \`${pick(random, WORDS)}_${index % 100}\` first.`;
  if (roll < 0.35) return sentence(random, 18, 40);
  return sentence(random, 2, 12);
}

export function addViewer(state: WebApiState): StoredUser {
  return state.findUser(VIEWER.id) ?? state.addUser({ ...VIEWER, globalRole: 'playtester' });
}

function chatTitle(): Json {
  return {
    id: CHAT_APP,
    name: 'Scale Arena',
    tagline: 'A title with a busy community.',
    description: 'Its general channel is long.',
    iconUrl: '',
    bannerUrl: '',
    defaultAccess: 'public',
    userAccessLevel: 'playtester',
    tags: ['Action'],
    packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
  };
}

// A title whose "general" channel holds `count` messages of a dozen members (authors write in
// runs, so messages group), and an empty "quiet" channel beside it.
export function seedChannel(state: WebApiState, count: number, seed = 1): Json[] {
  const random = randomFrom(seed);
  addViewer(state);
  if (!state.apps.some((app) => app.id === CHAT_APP)) state.apps.unshift(chatTitle());
  state.channels = state.channels.filter((channel) => channel.appId !== CHAT_APP);
  state.channels.push(
    { id: CHAT_CHANNEL, appId: CHAT_APP, name: 'general', topic: 'General discussion', channelType: 'text', createdAt: new Date(START).toISOString() },
    { id: QUIET_CHANNEL, appId: CHAT_APP, name: 'quiet', topic: 'Nothing here yet', channelType: 'text', createdAt: new Date(START).toISOString() },
  );
  const authors = NAMES.slice(0, 12).map((name, i) => state.findUser(`member_${i}`) ?? state.addUser({ id: `member_${i}`, email: `${name.toLowerCase()}@scale.test`, password: 'member-password', displayName: `${name} Member` }));
  const messages: Json[] = [];
  let at = START;
  let author = authors[0];
  for (let index = 0; index < count; index++) {
    if (random() < 0.45) author = pick(random, authors);
    // Mostly seconds apart, sometimes beyond the five minutes that end a group.
    at += random() < 0.1 ? 400_000 + Math.floor(random() * 3_600_000) : 5_000 + Math.floor(random() * 90_000);
    messages.push({
      id: `msg_${String(index).padStart(6, '0')}`,
      channelId: CHAT_CHANNEL,
      appId: CHAT_APP,
      userId: author.id,
      userName: author.displayName,
      userRole: index % 97 === 0 ? 'developer' : 'playtester',
      content: messageText(random, index),
      createdAt: new Date(at).toISOString(),
    });
  }
  state.messages = state.messages.filter((message) => message.channelId !== CHAT_CHANNEL).concat(messages);
  return messages;
}

// Messages newer than every message of the channel, as a poll would bring them.
export function newChannelMessages(state: WebApiState, count: number, authorId = 'member_1'): Json[] {
  const author = state.findUser(authorId) ?? addViewer(state);
  const inChannel = state.messages.filter((message) => message.channelId === CHAT_CHANNEL);
  let at = inChannel.length > 0 ? Date.parse(String(inChannel[inChannel.length - 1].createdAt)) : START;
  const added = Array.from({ length: count }, (_, i) => ({
    id: `msg_new_${state.nextId('n')}_${i}`,
    channelId: CHAT_CHANNEL,
    appId: CHAT_APP,
    userId: author.id,
    userName: author.displayName,
    userRole: 'playtester',
    content: `A fresh message ${i + 1}`,
    createdAt: new Date((at += 1_000)).toISOString(),
  }));
  state.messages.push(...added);
  return added;
}

// `count` public titles with tags, tester figures and some follows of the viewer.
export function seedCatalog(state: WebApiState, count: number, seed = 2): Json[] {
  const random = randomFrom(seed);
  const viewer = addViewer(state);
  const follows = state.follows.get(viewer.id) ?? new Set<string>();
  state.follows.set(viewer.id, follows);
  const titles: Json[] = [];
  for (let index = 0; index < count; index++) {
    const id = `scale-title-${String(index).padStart(5, '0')}`;
    const tags = Array.from(new Set(Array.from({ length: 2 + Math.floor(random() * 4) }, () => pick(random, GENRES))));
    const name = `${pick(random, NAMES)} ${pick(random, WORDS).replace(/^./, (c) => c.toUpperCase())} ${index}`;
    const title: Json = {
      id,
      name,
      tagline: sentence(random, 4, 10),
      description: `${sentence(random, 10, 25)} ${sentence(random, 8, 20)}`,
      iconUrl: '',
      bannerUrl: '',
      defaultAccess: 'public',
      userAccessLevel: 'playtester',
      tags,
      matchmakingBounty: random() < 0.3 ? 25 + Math.floor(random() * 100) : 0,
      packagedConfig: { enabled: random() < 0.6, executableRelativePath: 'game', channels: {} },
      developmentConfig: random() < 0.3 ? { enabled: true, engine: random() < 0.5 ? 'godot' : 'unreal' } : undefined,
    };
    if (random() < 0.5) {
      const sessions = Math.floor(random() * 14);
      title.proofOfPlay = { verifiedSessions: sessions, wouldPlayPercent: 40 + Math.floor(random() * 60), pulseScore: 20 + Math.floor(random() * 80), tier: random() < 0.3 ? 'crucible' : 'rising_signal', targetTesterQuota: 8 };
    }
    if (random() < 0.04) follows.add(id);
    titles.push(title);
  }
  state.apps = state.apps.filter((app) => !String(app.id).startsWith('scale-title-')).concat(titles);
  return titles;
}

export const FRIEND_CONVERSATION = 'conv_scale_friend';

// `count` accepted friends of the viewer (about a third online, some playing or developing),
// two requests each way, and a direct conversation of `messages` messages with the first friend.
export function seedSocial(state: WebApiState, count: number, messages: number, seed = 3): { friends: StoredUser[]; conversation: Json[] } {
  const random = randomFrom(seed);
  const viewer = addViewer(state);
  const friends: StoredUser[] = [];
  for (let index = 0; index < count; index++) {
    const id = `friend_${String(index).padStart(5, '0')}`;
    const user = state.findUser(id) ?? state.addUser({ id, email: `friend${index}@scale.test`, password: 'friend-password', displayName: `${pick(random, NAMES)} ${pick(random, NAMES)}son ${index}` });
    friends.push(user);
    if (!state.friendships.some((friendship) => friendship.id === `friendship_${id}`)) {
      state.friendships.push({ id: `friendship_${id}`, requesterId: viewer.id, addresseeId: id, status: 'accepted' });
    }
    // The first friend is always online, so a view of the online friends starts with them.
    const online = index === 0 || random() < 0.33;
    const roll = random();
    const activity = !online || roll < 0.5 ? null : roll < 0.8 ? { type: 'playing', text: `Playing Scale Arena (${1 + (index % 4)}/4)`, appId: CHAT_APP } : { type: 'developing', text: 'Developing in Godot' };
    state.presence.set(id, { online, activity, at: new Date(START).toISOString() });
  }
  for (let index = 0; index < 2; index++) {
    const incoming = state.addUser({ id: `asker_${index}`, email: `asker${index}@scale.test`, password: 'asker-password', displayName: `Asker ${index}` });
    state.friendships.push({ id: `friendship_in_${index}`, requesterId: incoming.id, addresseeId: viewer.id, status: 'pending' });
    const outgoing = state.addUser({ id: `asked_${index}`, email: `asked${index}@scale.test`, password: 'asked-password', displayName: `Asked ${index}` });
    state.friendships.push({ id: `friendship_out_${index}`, requesterId: viewer.id, addresseeId: outgoing.id, status: 'pending' });
  }
  const partner = friends[0];
  const conversation: Json[] = [];
  if (partner) {
    state.conversations = state.conversations.filter((entry) => entry.id !== FRIEND_CONVERSATION);
    state.conversations.push({ id: FRIEND_CONVERSATION, isGroup: false, participantIds: [viewer.id, partner.id], readCounts: {}, createdAt: new Date(START).toISOString() });
    let at = START;
    let sender = partner;
    for (let index = 0; index < messages; index++) {
      if (random() < 0.4) sender = sender === partner ? viewer : partner;
      at += 3_000 + Math.floor(random() * 600_000);
      conversation.push({
        id: `dm_${String(index).padStart(6, '0')}`,
        conversationId: FRIEND_CONVERSATION,
        senderId: sender.id,
        senderName: sender.displayName,
        senderAvatarUrl: null,
        content: messageText(random, index),
        createdAt: new Date(at).toISOString(),
      });
    }
    state.dmMessages = state.dmMessages.filter((message) => message.conversationId !== FRIEND_CONVERSATION).concat(conversation);
  }
  return { friends, conversation };
}

// The title of the viewer's studio: the viewer develops it, its pitch is on Greenlight and its
// playtesters send reports.
export const STUDIO_APP = 'scale-studio';
export const STUDIO_PITCH = 'pitch_scale_studio';

function addStudioTitle(state: WebApiState): StoredUser {
  const viewer = addViewer(state);
  viewer.projectAccess[STUDIO_APP] = 'developer';
  if (!state.apps.some((app) => app.id === STUDIO_APP)) {
    state.apps.unshift({
      id: STUDIO_APP,
      name: 'Scale Studio',
      ownerId: viewer.id,
      tagline: 'A title with a busy studio.',
      description: 'Its pitch and its feedback are long.',
      iconUrl: '',
      bannerUrl: '',
      defaultAccess: 'public',
      userAccessLevel: 'playtester',
      tags: ['Strategy'],
      developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.3', sourceControl: 'kvsc', projectRelativePath: 'studio/project.godot' },
      packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
    });
  }
  return viewer;
}

// A screenshot of its own, at an address of a picture host as long as a real one (one that does
// not resolve, so no test or benchmark reaches out for it).
const screenshot = (index: number) => `https://shots.invalid/scale-studio/screenshot-${String(index + 1).padStart(5, '0')}.png`;

// The studio title's active pitch, with `screenshots` pictures, not voted on by the viewer.
export function seedPitch(state: WebApiState, screenshots: number): Json {
  addStudioTitle(state);
  const pitch: Json = {
    id: STUDIO_PITCH,
    appId: STUDIO_APP,
    versionNumber: 1,
    title: 'A Studio of Many Pictures',
    summary: 'Every level, every boss, every sky.',
    pitchText: 'The plan, level by level.',
    mediaUrls: Array.from({ length: screenshots }, (_, i) => screenshot(i)),
    status: 'active',
    voteCount: 3,
    createdAt: new Date(START).toISOString(),
  };
  state.pitches = state.pitches.filter((entry) => entry.id !== STUDIO_PITCH).concat([pitch]);
  return pitch;
}

const CATEGORIES = ['bug', 'feature', 'gameplay', 'balance', 'art_audio', 'other'];
const STATUSES = ['open', 'reviewed', 'in_progress', 'archived'];

// `count` reports of the studio title's playtesters, oldest first.
export function seedFeedback(state: WebApiState, count: number, seed = 4): Json[] {
  const random = randomFrom(seed);
  addStudioTitle(state);
  const items: Json[] = [];
  for (let index = 0; index < count; index++) {
    const name = `${pick(random, NAMES)} Tester`;
    items.push({
      id: `feedback_scale_${String(index).padStart(5, '0')}`,
      appId: STUDIO_APP,
      category: pick(random, CATEGORIES),
      title: `${sentence(random, 2, 6).slice(0, -1)} #${index}`,
      content: messageText(random, index),
      status: pick(random, STATUSES),
      devNotes: '',
      adminNotes: '',
      source: random() < 0.5 ? 'godot_sdk' : 'launcher',
      metadata: random() < 0.3 ? { build_id: index % 50, fps: 30 + Math.floor(random() * 90) } : undefined,
      userId: `member_${index % 12}`,
      userName: name,
      userEmail: `${name.split(' ')[0].toLowerCase()}@scale.test`,
      createdAt: new Date(START + index * 60_000).toISOString(),
    });
  }
  state.feedback = state.feedback.filter((item) => item.appId !== STUDIO_APP).concat(items);
  return items;
}
