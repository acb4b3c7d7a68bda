// The player or developer persona, kept across runs in local storage for each account: the next
// account to sign in on this machine starts in its own (the player persona, the first time),
// never in the previous account's.
import { readKey, type KeyValueStorage } from '../storage/page_storage';
import { storedUserId, userKey } from '../storage/user_keys';

export type PersonaMode = 'player' | 'developer';

export const PERSONA_KEY = 'tovren_launcher_persona_mode';

const personaOf = (value: string | null): PersonaMode | null => (value === 'player' || value === 'developer' ? value : null);

// `userId`: the account whose persona is read, the one signed in unless said. The one persona
// earlier builds kept for the whole machine becomes the first account's to read it.
export function storedPersona(storage: KeyValueStorage, userId: string | null = storedUserId(storage)): PersonaMode {
  const own = personaOf(readKey(storage, userKey(PERSONA_KEY, userId)));
  if (own !== null || userId === null) return own ?? 'player';
  const machine = personaOf(readKey(storage, PERSONA_KEY));
  if (machine === null) return 'player';
  try {
    storage.setItem(userKey(PERSONA_KEY, userId), machine);
    storage.removeItem(PERSONA_KEY);
  } catch {
    // Adopted again at the next read.
  }
  return machine;
}

export function storePersona(storage: KeyValueStorage, persona: PersonaMode, userId: string | null = storedUserId(storage)): void {
  try {
    storage.setItem(userKey(PERSONA_KEY, userId), persona);
  } catch {
    // The persona still applies for this run.
  }
}
