import { describe, expect, it } from 'vitest';
import type { DeveloperTask, FeedbackItem } from '../../frame/api/types';
import { buildTriagePrompt, notesWithLink, parseTriageReply, stripCodeFences, taskLinkLine } from './triage_rules';

const item = (fields: Partial<FeedbackItem> = {}): FeedbackItem => ({
  id: 'fb-1',
  appId: 'ombertide',
  category: 'bug',
  title: 'Fog flickers at the lighthouse',
  content: 'Walk to the lighthouse.\nThe fog flickers.',
  status: 'open',
  ...fields,
});

describe('buildTriagePrompt', () => {
  it('states the game, the report as labelled lines and the reply structure', () => {
    const prompt = buildTriagePrompt('Ombertide', item({ userName: 'Mara', metadata: { fps: 31, gpu: { vendor: 'x' } } }));
    const lines = prompt.split('\n');
    expect(lines[0]).toBe('You are a technical lead and QA engineer for the game "Ombertide".');
    expect(lines[1]).toBe('Triage this player feedback report and convert it into a structured engineering task for our Kanban board.');
    expect(lines).toEqual(
      expect.arrayContaining([
        'FEEDBACK TITLE: "Fog flickers at the lighthouse"',
        'CATEGORY: "bug"',
        'SUBMITTED BY: "Mara"',
        'TELEMETRY/METADATA: {"fps":31,"gpu":{"vendor":"x"}}',
        'Return ONLY a valid JSON object matching this exact structure with no extra text or markdown code fences:',
        '  "category": "bug" | "feature" | "art" | "sound" | "design" | "polish",',
        '  "priority": "critical" | "high" | "medium" | "low",',
      ]),
    );
    // The content follows its label on the next line, line breaks kept.
    expect(prompt).toContain('CONTENT:\nWalk to the lighthouse.\nThe fog flickers.\nTELEMETRY/METADATA:');
  });

  it('sends a template whose description is one JSON string with all four sections', () => {
    const prompt = buildTriagePrompt('Ombertide', item());
    const template = prompt.slice(prompt.indexOf('{'));
    const descriptionLine = template.split('\n').find((line) => line.includes('"description"')) ?? '';
    const description = JSON.parse(`{${descriptionLine}}`).description as string;
    expect(description.split('\n')).toEqual(expect.arrayContaining(['### Summary', '### Steps to Reproduce', '1. ...', '### Expected vs Observed', '### Technical Notes']));
    expect(template).toContain('"title": "Clean, concise task title (max 80 chars)"');
  });

  it.each([
    ['absent', undefined, 'None'],
    ['null', null, 'None'],
    ['a text', 'crash at boot', '"crash at boot"'],
  ])('writes metadata that is %s as %s', (_case, metadata, shown) => {
    expect(buildTriagePrompt('G', item({ metadata }))).toContain(`TELEMETRY/METADATA: ${shown}\n`);
  });

  it('names an anonymous submitter Playtester', () => {
    expect(buildTriagePrompt('G', item())).toContain('SUBMITTED BY: "Playtester"');
  });
});

describe('parseTriageReply', () => {
  const full = { title: 'Fix fog shader', category: 'polish', priority: 'high', description: '### Summary\nFog.' };
  it.each<[string, string, Partial<FeedbackItem>, object]>([
    ['a plain JSON reply', JSON.stringify(full), {}, full],
    ['a reply fenced as json', '```json\n' + JSON.stringify(full) + '\n```', {}, full],
    ['a reply fenced as JSON in capitals', '```JSON\n' + JSON.stringify(full) + '```', {}, full],
    ['a reply in bare fences with blanks', '  ```\n' + JSON.stringify(full) + '\n```  ', {}, full],
    ['an unknown category on a balance item', JSON.stringify({ ...full, category: 'ux' }), { category: 'balance' }, { ...full, category: 'design' }],
    ['no category on a feature item', JSON.stringify({ title: 'T' }), { category: 'feature' }, { category: 'feature' }],
    ['no category on an art and audio item', '{}', { category: 'art_audio' }, { category: 'art' }],
    ['no category on a gameplay item', '{}', { category: 'gameplay' }, { category: 'bug' }],
    ['a missing priority', JSON.stringify({ title: 'T' }), {}, { priority: 'medium' }],
    ['an unknown priority', JSON.stringify({ priority: 'urgent' }), {}, { priority: 'medium' }],
    ['no title and no description', '{}', {}, { title: 'Fog flickers at the lighthouse', description: 'Walk to the lighthouse.\nThe fog flickers.' }],
    ['a blank title', JSON.stringify({ title: '  ' }), {}, { title: 'Fog flickers at the lighthouse' }],
    ['a JSON value that is not an object', '[1, 2]', {}, { title: 'Fog flickers at the lighthouse', category: 'bug', priority: 'medium' }],
    ['a JSON null', 'null', {}, { title: 'Fog flickers at the lighthouse', priority: 'medium' }],
  ])('reads %s', (_case, reply, fields, expected) => {
    expect(parseTriageReply(reply, item(fields))).toMatchObject({ feedbackId: 'fb-1', ...expected });
  });

  it.each(['Sure! Here is the task.', '```json\n{"title": \n```', ''])('throws on a reply that is not JSON: %j', (reply) => {
    expect(() => parseTriageReply(reply, item())).toThrow(SyntaxError);
  });

  it('leaves single and double backticks inside the text alone', () => {
    expect(stripCodeFences('{"description": "run `make` then ``x``"}')).toBe('{"description": "run `make` then ``x``"}');
  });
});

describe('the link to the created task', () => {
  const task = { id: 't1', appId: 'ombertide', taskKey: 'OMBE-12', title: 'Fix fog shader' } as DeveloperTask;
  const line = '[Auto-Triaged] Linked to Kanban task [OMBE-12]: "Fix fog shader"';

  it('names the task key and title', () => {
    expect(taskLinkLine(task)).toBe(line);
  });

  it.each([
    ['empty notes', '', line],
    ['existing notes', 'Seen on build 41.', `Seen on build 41.\n\n${line}`],
    ['notes that are only blanks', '  ', `  \n\n${line}`],
  ])('appends the line to %s', (_case, notes, expected) => {
    expect(notesWithLink(notes, line)).toBe(expected);
  });
});
