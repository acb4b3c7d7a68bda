import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../testing/deferred';
import { RunningGames } from './running_games';

type Step = ['launch', string, number | null] | ['exit', string | null, number | null];

// Each case plays launches (with the pid the native side answers) and exit events, then reads
// which titles run and how many starts went out.
const CASES: [string, Step[], string[], number][] = [
  ['a started game runs', [['launch', 'a', 7]], ['a'], 1],
  ['its exit ends it', [['launch', 'a', 7], ['exit', 'a', 7]], [], 1],
  ['a second start while it runs starts nothing', [['launch', 'a', 7], ['launch', 'a', 8]], ['a'], 1],
  ['after the exit it starts again', [['launch', 'a', 7], ['exit', 'a', 7], ['launch', 'a', 9]], ['a'], 2],
  ['another title\'s exit ends nothing', [['launch', 'a', 7], ['exit', 'b', 7]], ['a'], 1],
  ['another process of the title ends nothing', [['launch', 'a', 7], ['exit', 'a', 99]], ['a'], 1],
  ['an exit without a title ends the one with that process', [['launch', 'a', 7], ['launch', 'b', 8], ['exit', null, 8]], ['a'], 2],
  ['a launch without a process id ends with the title\'s exit', [['launch', 'a', null], ['exit', 'a', 3]], [], 1],
];

describe('running games', () => {
  it.each(CASES)('%s', async (_name, steps, running, starts) => {
    const games = new RunningGames();
    const start = vi.fn();
    for (const step of steps) {
      if (step[0] === 'launch') {
        const pid = step[2];
        await games.launch(step[1], async () => (start(), pid));
      } else {
        games.exited({ appId: step[1], pid: step[2] as number });
      }
    }
    expect([...games.running()].sort()).toEqual(running);
    expect(start).toHaveBeenCalledTimes(starts);
  });

  it('a title runs from the click: a second start while the first is under way starts nothing', async () => {
    const games = new RunningGames();
    const first = deferred<number>();
    const heard = vi.fn();
    games.subscribe(heard);
    const launching = games.launch('a', () => first.promise);
    expect(games.isRunning('a')).toBe(true);
    expect(await games.launch('a', async () => 2)).toBe('already-running');
    first.resolve(1);
    expect(await launching).toBe('started');
    expect(heard).toHaveBeenCalled();
  });

  it('a refused start leaves the title not running, and the refusal reaches the caller', async () => {
    const games = new RunningGames();
    await expect(games.launch('a', () => Promise.reject(new Error('no such file')))).rejects.toThrow('no such file');
    expect(games.isRunning('a')).toBe(false);
  });
});
