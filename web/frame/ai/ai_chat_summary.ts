// "Catch me up" summaries of a chat channel or a direct conversation over its latest messages.
import { asText, record, runJsonTask, textListOr, textOr, type JsonTaskDeps, type OnChunk } from './ai_json_task';

type TopicSentiment = 'positive' | 'neutral' | 'urgent' | 'concern';

interface ChatTopic {
  title: string;
  summary: string;
  sentiment: TopicSentiment | string;
  keyParticipants: string[];
}

export interface ChatSummary {
  executiveSummary: string;
  timeRange: string;
  analyzedMessageCount: number;
  topics: ChatTopic[];
  actionItemsOrDecisions: string[];
  bugsOrIssuesMentioned: string[];
  activeContributors: string[];
}

export interface SummaryMessage {
  createdAt: string;
  senderName: string;
  content: string;
}

export interface ChatSummaryRequest {
  messages: SummaryMessage[];
  contextName: string;
  isDirectMessage?: boolean;
  gameTitle?: string;
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

const SUMMARY_MESSAGE_LIMIT = 80;

// The local time as two-digit hour and minute.
export function clockTime(iso: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '--:--';
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(date.getHours())}:${two(date.getMinutes())}`;
}

const timeOf = (message: SummaryMessage) => {
  const time = Date.parse(message.createdAt);
  return Number.isNaN(time) ? 0 : time;
};

interface PreparedTranscript {
  kept: SummaryMessage[];
  contributors: string[];
  timeRange: string;
  lines: string[];
}

function prepareTranscript(messages: SummaryMessage[]): PreparedTranscript {
  const kept = [...messages].sort((a, b) => timeOf(a) - timeOf(b)).slice(-SUMMARY_MESSAGE_LIMIT);
  const contributors = [...new Set(kept.map((message) => message.senderName).filter((name) => !!name))];
  const timeRange = kept.length > 0 ? `${clockTime(kept[0].createdAt)} - ${clockTime(kept[kept.length - 1].createdAt)}` : 'N/A';
  const lines = kept.map((message) => `[${clockTime(message.createdAt)}] ${message.senderName}: ${message.content}`);
  return { kept, contributors, timeRange, lines };
}

const TEMPLATE = `{
  "executiveSummary": "string (2-3 sentences)",
  "topics": [
    {
      "title": "string (short)",
      "summary": "string",
      "sentiment": "positive" | "neutral" | "urgent" | "concern",
      "keyParticipants": ["string"]
    }
  ],
  "actionItemsOrDecisions": ["string"],
  "bugsOrIssuesMentioned": ["string"]
}`;

function buildChatSummaryPrompt(request: ChatSummaryRequest, transcript: PreparedTranscript): string {
  const place = request.isDirectMessage ? 'this direct message conversation' : `the channel "${request.contextName}"`;
  const game = request.gameTitle ? ` for the game "${request.gameTitle}"` : '';
  return [
    'You are an AI Communications Assistant and Community Moderator for Tovren Launcher.',
    `Generate a concise "Catch Me Up" summary for the user who was away from ${place}${game}.`,
    '',
    `MESSAGES TRANSCRIPT (${transcript.kept.length} messages):`,
    transcript.lines.join('\n'),
    '',
    'INSTRUCTIONS:',
    '1. Write a 2-3 sentence executiveSummary.',
    '2. Identify 2 to 4 topics, each with a short title, a summary, a sentiment of "positive", "neutral", "urgent" or "concern", and its keyParticipants.',
    '3. List agreements, meetup times or decisions in actionItemsOrDecisions.',
    '4. List reported bugs, glitches, balance criticisms or technical difficulties in bugsOrIssuesMentioned.',
    '',
    'Return ONLY a valid JSON object matching this exact TypeScript structure with no extra text or markdown outside the JSON:',
    TEMPLATE,
  ].join('\n');
}

function readTopics(value: unknown): ChatTopic[] {
  if (!Array.isArray(value)) return [];
  return value.map((entry) => {
    const r = record(entry);
    return { title: asText(r.title), summary: asText(r.summary), sentiment: textOr(r.sentiment, 'neutral'), keyParticipants: textListOr(r.keyParticipants, []) };
  });
}

const computed = (transcript: PreparedTranscript) => ({
  timeRange: transcript.timeRange,
  analyzedMessageCount: transcript.kept.length,
  activeContributors: transcript.contributors,
});

function readChatSummary(parsed: unknown, transcript: PreparedTranscript): ChatSummary {
  const r = record(parsed);
  return {
    executiveSummary: textOr(r.executiveSummary, 'Summary of recent discussion.'),
    ...computed(transcript),
    topics: readTopics(r.topics),
    actionItemsOrDecisions: textListOr(r.actionItemsOrDecisions, []),
    bugsOrIssuesMentioned: textListOr(r.bugsOrIssuesMentioned, []),
  };
}

function chatSummaryFallback(transcript: PreparedTranscript, contextName: string): ChatSummary {
  const { contributors } = transcript;
  const named = contributors.slice(0, 3);
  const others = contributors.length > 3 ? ` and ${contributors.length - 3} others` : '';
  return {
    executiveSummary: `Discussion between ${named.join(', ')}${others} covering ${transcript.kept.length} messages.`,
    ...computed(transcript),
    topics: [{ title: 'Recent Activity', summary: `Players chatting in ${contextName}.`, sentiment: 'neutral', keyParticipants: named }],
    actionItemsOrDecisions: [],
    bugsOrIssuesMentioned: [],
  };
}

export async function summarizeChatMessages(deps: JsonTaskDeps, request: ChatSummaryRequest): Promise<ChatSummary> {
  if (request.messages.length === 0) {
    return {
      executiveSummary: 'No recent messages to summarize.',
      timeRange: 'N/A',
      analyzedMessageCount: 0,
      topics: [],
      actionItemsOrDecisions: [],
      bugsOrIssuesMentioned: [],
      activeContributors: [],
    };
  }
  const transcript = prepareTranscript(request.messages);
  return runJsonTask(deps, {
    method: 'summarizeChatMessages',
    prefix: 'chat-sum-',
    prompt: buildChatSummaryPrompt(request, transcript),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readChatSummary(parsed, transcript),
    fallback: () => chatSummaryFallback(transcript, request.contextName),
  });
}
