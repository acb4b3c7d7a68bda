// What the "Catch Me Up" dialog says around the recap: the contributors line, the topic mood
// tags and the prompts it hands to the assistant.

const SHOWN_CONTRIBUTORS = 4;

// A count with its noun, in the singular for one ("1 message", "3 messages").
const counted = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

// "6 Participants: Ana, Bo, Cy, Di +2"; null when nobody is named.
export function contributorsLine(names: string[]): string | null {
  if (names.length === 0) return null;
  const more = names.length > SHOWN_CONTRIBUTORS ? ` +${names.length - SHOWN_CONTRIBUTORS}` : '';
  return `${counted(names.length, 'Participant', 'Participants')}: ${names.slice(0, SHOWN_CONTRIBUTORS).join(', ')}${more}`;
}

// The loading panel's line while `count` messages are read.
export function readingLine(count: number): string {
  return `Orvel AI is reading through ${counted(count, 'message', 'messages')}...`;
}

// The recap's statistics: how many messages it read.
export function analyzedLine(count: number): string {
  return `${counted(count, 'Message', 'Messages')} Analyzed`;
}

export interface SentimentTag {
  label: string;
  className: string;
}

const TAGS: Record<string, SentimentTag> = {
  urgent: { label: 'Urgent', className: 'border-rose-500/40 bg-rose-500/15 text-rose-300' },
  concern: { label: 'Friction / Issue', className: 'border-amber-500/40 bg-amber-500/15 text-amber-300' },
  positive: { label: 'Positive', className: 'border-emerald-500/40 bg-emerald-500/15 text-emerald-300' },
};
const GENERAL: SentimentTag = { label: 'General', className: 'border-slate-600 bg-slate-700/40 text-slate-300' };

export function sentimentTag(sentiment: unknown): SentimentTag {
  return typeof sentiment === 'string' && Object.hasOwn(TAGS, sentiment) ? TAGS[sentiment] : GENERAL;
}

export function bugTriagePrompt(contextName: string, bugs: string[]): string {
  return `Here are the bugs mentioned in the ${contextName} chat:\n${bugs.map((bug) => `- ${bug}`).join('\n')}\n\nHelp me analyze reproduction steps and triage these.`;
}

export function discussionPrompt(contextName: string): string {
  return `I'm catching up on chat in ${contextName}. Can you give me more context on what people are saying or help me draft a reply?`;
}
