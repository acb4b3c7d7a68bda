import { describe, expect, it } from 'vitest';
import { blockingRun, shownExecution, storedRuns, type ToolExecution } from './tool_runs';

const call = (id: string, tool = 'sync_workspace') => ({ id, tool, parameters: { gameId: 'vantrel' } });
const terms = { said: ['Syncs the kvsc workspace of Vantrel in /srv/kv to the latest revision.'], quoted: [] };
const run = (id: string, status: string, extra: Record<string, unknown> = {}) => ({ call: call(id), status, ...extra });

describe('runs read from storage', () => {
  it.each([
    ['nothing stored', undefined, undefined],
    ['no list', { s: 1 }, undefined],
    ['an unknown status spoils the list, as runs pair with blocks by position', [run('a', 'success'), run('b', 'done')], undefined],
    ['a run without a call', [{ status: 'success' }], undefined],
    ['an empty list: a reply whose calls never ran', [], []],
  ])('%s', (_name, value, expected) => expect(storedRuns(value)).toEqual(expected));

  it.each([
    ['waiting', 'not_run', 'Not run: the panel closed before this call ran.'],
    ['queued', 'not_run', 'Not run: the panel closed before this call ran.'],
    ['running', 'unknown', 'Started, but the panel closed before it finished, so its outcome is not known.'],
  ])('a call left %s reads %s, with what its card said', (left, status, message) => {
    expect(storedRuns([run('a', left, { terms })])).toEqual([{ call: call('a'), status, terms, result: { id: 'a', tool: 'sync_workspace', success: false, message } }]);
  });

  it.each(['success', 'error', 'skipped', 'not_run', 'unknown'])('a call that %s stays so', (status) => {
    const stored = run('a', status, { terms, result: { id: 'a', tool: 'sync_workspace', success: status === 'success', message: 'said' } });
    expect(storedRuns([stored])).toEqual([stored]);
  });
});

describe('the execution a card shows', () => {
  const ran: ToolExecution = { call: call('a'), status: 'success' };
  it.each([
    ['the stored run of its block', { toolRuns: [ran] }, 0, 'success'],
    ['not run: a block the turn did not run', { toolRuns: [ran] }, 1, 'not_run'],
    ['not run: a follow-up, while it streams too', { toolRuns: [], isStreaming: true }, 0, 'not_run'],
    ['queued while the reply streams', { isStreaming: true }, 0, 'queued'],
    ['unknown for a reply stored without runs', {}, 0, 'unknown'],
  ])('%s', (_name, message, index, status) => expect(shownExecution(call('x'), index, message).status).toBe(status));

  it('names a block that never ran as such', () => {
    expect(shownExecution(call('x'), 0, { toolRuns: [] }).result?.message).toBe('Not run: the tool calls of this reply are not run.');
  });

  it.each([
    ['the waiting call', ['success', 'waiting', 'queued'], 1],
    ['the running call', ['running', 'queued'], 0],
    ['none once nothing waits or runs', ['success', 'skipped', 'not_run'], -1],
  ])('a queued call waits for %s', (_name, statuses, at) => {
    const runs = statuses.map((status, i) => ({ call: call(`c${i}`), status }) as ToolExecution);
    expect(blockingRun(runs)).toBe(at < 0 ? undefined : runs[at]);
  });
});
