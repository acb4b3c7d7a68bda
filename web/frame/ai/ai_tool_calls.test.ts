import { describe, expect, it } from 'vitest';
import { parseToolCalls, type ParseDeps } from './ai_tool_calls';

const block = (json: string) => `<<<TOOL_CALL>>>\n${json}\n<<<END_TOOL_CALL>>>`;

function deps(): ParseDeps & { warnings: unknown[][] } {
  const warnings: unknown[][] = [];
  // 0.5 * 36 = 18 -> "i"
  return { now: () => 1700000000000, random: () => 0.5, warn: (...args) => void warnings.push(args), warnings };
}

describe('parseToolCalls', () => {
  it.each([
    [
      'one complete block between texts',
      `Syncing now.\n${block('{"id":"call_1","tool":"sync_workspace","parameters":{"gameId":"vantrel"}}')}\nDone soon.`,
      'Syncing now.\n\nDone soon.',
      [{ id: 'call_1', tool: 'sync_workspace', parameters: { gameId: 'vantrel' } }],
    ],
    [
      'a block over several lines with indented JSON',
      block('{\n  "id": "call_2",\n  "tool": "list_feedback",\n  "parameters": {\n    "status": "open"\n  }\n}'),
      '',
      [{ id: 'call_2', tool: 'list_feedback', parameters: { status: 'open' } }],
    ],
    [
      'two complete blocks and a third start marker without an end',
      `${block('{"id":"a","tool":"switch_game","parameters":{}}')} and ${block('{"id":"b","tool":"navigate_view"}')} then <<<TOOL_CALL>>>\n{"id":"c","tool":"launch_editor"`,
      'and  then <<<TOOL_CALL>>>\n{"id":"c","tool":"launch_editor"',
      [
        { id: 'a', tool: 'switch_game', parameters: {} },
        { id: 'b', tool: 'navigate_view', parameters: {} },
      ],
    ],
    ['a block still streaming stays as text', 'Let me check.\n<<<TOOL_CALL>>>\n{"id":"x","tool":"sync_wor', 'Let me check.\n<<<TOOL_CALL>>>\n{"id":"x","tool":"sync_wor', []],
    ['an object without a tool is dropped with its block', `A ${block('{"id":"n","parameters":{}}')} B`, 'A  B', []],
    ['an empty tool name is no call', block('{"id":"n","tool":""}'), '', []],
    ['a JSON value that is no object is no call', block('["sync_workspace"]'), '', []],
    ['parameters that are no object become an empty map', block('{"id":"p","tool":"sync_workspace","parameters":"vantrel"}'), '', [{ id: 'p', tool: 'sync_workspace', parameters: {} }]],
    ['a missing id is generated from the time and four base-36 characters', block('{"tool":"check_source_control"}'), '', [{ id: 'call_1700000000000_iiii', tool: 'check_source_control', parameters: {} }]],
  ])('%s', (_name, content, clean, calls) => {
    const parsed = parseToolCalls(content, deps());
    expect(parsed.cleanContent).toBe(clean);
    expect(parsed.toolCalls).toEqual(calls);
  });

  it('warns about a block that is not JSON, drops it from the text and keeps the other calls', () => {
    const d = deps();
    const parsed = parseToolCalls(`${block('{tool: sync_workspace}')}\nok\n${block('{"id":"k","tool":"launch_editor"}')}`, d);
    expect(parsed.toolCalls.map((call) => call.id)).toEqual(['k']);
    expect(parsed.cleanContent).toBe('ok');
    expect(d.warnings).toHaveLength(1);
    expect(d.warnings[0][0]).toBe('Failed to parse tool call JSON:');
    expect(d.warnings[0][1]).toBe('{tool: sync_workspace}');
  });
});
