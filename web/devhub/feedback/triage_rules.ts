// Turning a feedback item into a board task with the AI provider: the prompt, reading the reply,
// and the line that links the item's notes to the created task.
import type { DeveloperTask, FeedbackItem } from '../../frame/api/types';
import { stripCodeFences } from '../../frame/ai/ai_json_task';

export interface TriageProposal {
  feedbackId: string;
  title: string;
  category: string;
  priority: string;
  description: string;
}

export const TASK_CATEGORY_CHOICES: { value: string; label: string }[] = [
  { value: 'bug', label: 'Bug Fix' },
  { value: 'feature', label: 'Feature' },
  { value: 'art', label: 'Art & 3D' },
  { value: 'sound', label: 'Audio & Sound' },
  { value: 'design', label: 'Game Design' },
  { value: 'polish', label: 'Polish & Tuning' },
];

export const TASK_PRIORITY_CHOICES: { value: string; label: string }[] = [
  { value: 'critical', label: 'Critical (Blocker)' },
  { value: 'high', label: 'High' },
  { value: 'medium', label: 'Medium' },
  { value: 'low', label: 'Low' },
];

const CATEGORIES = TASK_CATEGORY_CHOICES.map((choice) => choice.value);
const PRIORITIES = TASK_PRIORITY_CHOICES.map((choice) => choice.value);

const alternatives = (values: string[]) => values.map((value) => `"${value}"`).join(' | ');

export function buildTriagePrompt(gameName: string, item: FeedbackItem): string {
  const telemetry = item.metadata === undefined || item.metadata === null ? 'None' : JSON.stringify(item.metadata);
  return [
    `You are a technical lead and QA engineer for the game "${gameName}".`,
    'Triage this player feedback report and convert it into a structured engineering task for our Kanban board.',
    '',
    `FEEDBACK TITLE: "${item.title}"`,
    `CATEGORY: "${item.category}"`,
    `SUBMITTED BY: "${item.userName || 'Playtester'}"`,
    'CONTENT:',
    item.content,
    `TELEMETRY/METADATA: ${telemetry}`,
    '',
    'Return ONLY a valid JSON object matching this exact structure with no extra text or markdown code fences:',
    '{',
    '  "title": "Clean, concise task title (max 80 chars)",',
    `  "category": ${alternatives(CATEGORIES)},`,
    `  "priority": ${alternatives(PRIORITIES)},`,
    '  "description": "### Summary\\nBrief summary of the issue.\\n\\n### Steps to Reproduce\\n1. ...\\n2. ...\\n\\n### Expected vs Observed\\nExpected: ...\\nObserved: ...\\n\\n### Technical Notes\\nRelevant systems, telemetry and likely cause."',
    '}',
  ].join('\n');
}

// Models often fence their JSON anyway; the fences go before parsing, as in every AI task.
export { stripCodeFences };

function derivedCategory(feedbackCategory: string): string {
  if (feedbackCategory === 'feature') return 'feature';
  if (feedbackCategory === 'art_audio') return 'art';
  if (feedbackCategory === 'balance') return 'design';
  return 'bug';
}

const filledText = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

// Throws when the reply is not JSON; any missing or unknown field takes the item's own value or a default.
export function parseTriageReply(reply: string, item: FeedbackItem): TriageProposal {
  const parsed: unknown = JSON.parse(stripCodeFences(reply));
  const fields = typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  const category = typeof fields.category === 'string' && CATEGORIES.includes(fields.category) ? fields.category : derivedCategory(String(item.category));
  const priority = typeof fields.priority === 'string' && PRIORITIES.includes(fields.priority) ? fields.priority : 'medium';
  return {
    feedbackId: item.id,
    title: filledText(fields.title) ? fields.title : item.title,
    category,
    priority,
    description: filledText(fields.description) ? fields.description : item.content,
  };
}

export function taskLinkLine(task: DeveloperTask): string {
  return `[Auto-Triaged] Linked to Kanban task [${task.taskKey ?? ''}]: "${task.title}"`;
}

export function notesWithLink(notes: string, linkLine: string): string {
  return notes !== '' ? `${notes}\n\n${linkLine}` : linkLine;
}
