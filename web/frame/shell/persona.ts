// The player or developer persona, kept across runs in local storage.
import { readKey, type KeyValueStorage } from '../storage/page_storage';

export type PersonaMode = 'player' | 'developer';

export const PERSONA_KEY = 'tovren_launcher_persona_mode';

export function storedPersona(storage: KeyValueStorage): PersonaMode {
  const value = readKey(storage, PERSONA_KEY);
  return value === 'player' || value === 'developer' ? value : 'player';
}

export function storePersona(storage: KeyValueStorage, persona: PersonaMode): void {
  try {
    storage.setItem(PERSONA_KEY, persona);
  } catch {
    // The persona still applies for this run.
  }
}
