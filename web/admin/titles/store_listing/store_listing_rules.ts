// The store dialog's rules: its vocabularies, the tags to apply, the objectives as copied text
// and the prompt handed to the assistant.
export type StoreTab = 'storefront' | 'announcements' | 'objectives';

export const STORE_TABS: { id: StoreTab; label: string }[] = [
  { id: 'storefront', label: 'Storefront Copy' },
  { id: 'announcements', label: 'Patch & Social Announcements' },
  { id: 'objectives', label: 'Playtest Objectives' },
];

export const TONES = ['Punchy & High-Octane', 'Atmospheric & Narrative', 'Technical & Tactical', 'Casual & Humorous'];

export const CHANNELS: { value: string; label: string }[] = [
  { value: 'discord', label: 'Discord (#announcements)' },
  { value: 'steam', label: 'Steam Community News' },
  { value: 'social', label: 'Twitter / X Post' },
];

export const EVENTS: { value: string; label: string }[] = [
  { value: 'new_build', label: 'New Playtest Build' },
  { value: 'milestone', label: 'Alpha / Beta Milestone' },
  { value: 'bounty', label: 'Matchmaking Bounty Callout' },
  { value: 'patch', label: 'Patch / Hotfix Notes' },
];

// The title's tags, then the suggestions, each text once at its first place.
export function mergeTags(current: string[], suggested: string[]): string[] {
  return [...new Set([...current, ...suggested])];
}

export function toggleTag(active: string[], tag: string): string[] {
  return active.includes(tag) ? active.filter((entry) => entry !== tag) : [...active, tag];
}

export function objectivesText(objectives: string[]): string {
  return objectives.map((objective, index) => `${index + 1}. ${objective}`).join('\n');
}

// The storefront's description, edited or generated, else the title's own.
export function objectivesDescription(dialogDescription: string, currentDescription: string): string {
  return dialogDescription !== '' ? dialogDescription : currentDescription;
}

export function brainstormPrompt(appName: string): string {
  return `I'm optimizing the store copy and announcements for "${appName}". Can you help me brainstorm catchy marketing angles or player retention strategies?`;
}
