import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../testing/api_fakes';
import { storedPersona, storePersona } from './persona';

const signedIn = (storage: MemoryStorage, id: string | null) => {
  if (id === null) storage.removeItem('tovren_launcher_user');
  else storage.setItem('tovren_launcher_user', JSON.stringify({ id }));
};

describe('the persona', () => {
  it('is each account\'s own: the next account starts as a player, the first keeps its choice', () => {
    const storage = new MemoryStorage();
    signedIn(storage, 'ann');
    storePersona(storage, 'developer');
    signedIn(storage, 'bob');
    expect(storedPersona(storage)).toBe('player');
    storePersona(storage, 'player');
    expect(storedPersona(storage, 'ann')).toBe('developer');
    signedIn(storage, 'ann');
    expect(storedPersona(storage)).toBe('developer');
  });

  // stored before → what the first account and then another read
  it.each<[string, string | null, string, string]>([
    ['the machine\'s one persona of an earlier build', 'developer', 'developer', 'player'],
    ['a value that is no persona', 'admin', 'player', 'player'],
    ['nothing', null, 'player', 'player'],
  ])('%s becomes the first account\'s only', (_name, machine, first, other) => {
    const storage = new MemoryStorage();
    if (machine !== null) storage.setItem('tovren_launcher_persona_mode', machine);
    expect(storedPersona(storage, 'ann')).toBe(first);
    expect(storedPersona(storage, 'bob')).toBe(other);
    expect(storedPersona(storage, 'ann')).toBe(first);
  });

  it('signed out, is the signed-out page\'s own', () => {
    const storage = new MemoryStorage();
    storePersona(storage, 'developer', null);
    expect(storedPersona(storage, null)).toBe('developer');
    storage.failWrites = true;
    expect(() => storePersona(storage, 'player', null)).not.toThrow();
  });
});
