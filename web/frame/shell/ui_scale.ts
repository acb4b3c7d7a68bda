// The page's UI scale: a percentage of the root font size, which every rem size follows.
import type { KeyValueStorage } from '../storage/page_storage';
import { readKey } from '../storage/page_storage';

export const UI_SCALE_KEY = 'tovren_launcher_ui_scale';
const UI_SCALE_MIN = 85;
const UI_SCALE_MAX = 135;
const UI_SCALE_DEFAULT = 100;
const STEP = 5;

export function storedUiScale(storage: KeyValueStorage): number {
  const text = readKey(storage, UI_SCALE_KEY);
  if (text === null || text.trim() === '') return UI_SCALE_DEFAULT;
  const value = Number(text);
  return Number.isFinite(value) && value >= UI_SCALE_MIN && value <= UI_SCALE_MAX ? value : UI_SCALE_DEFAULT;
}

export function clampUiScale(value: number | null | undefined): number {
  const given = typeof value === 'number' && Number.isFinite(value) && value !== 0 ? value : UI_SCALE_DEFAULT;
  return Math.min(UI_SCALE_MAX, Math.max(UI_SCALE_MIN, given));
}

// The scale a shortcut key asks for, or null when the key is not one of the scale keys.
export function scaleAfterKey(key: string, current: number | null | undefined): number | null {
  const value = typeof current === 'number' && current !== 0 ? current : UI_SCALE_DEFAULT;
  if (key === '=' || key === '+') return Math.min(UI_SCALE_MAX, value + STEP);
  if (key === '-' || key === '_') return Math.max(UI_SCALE_MIN, value - STEP);
  if (key === '0') return UI_SCALE_DEFAULT;
  return null;
}

export function applyUiScale(value: number | null | undefined, root: HTMLElement, storage: KeyValueStorage): number {
  const scale = clampUiScale(value);
  root.style.fontSize = `${scale}%`;
  try {
    storage.setItem(UI_SCALE_KEY, String(scale));
  } catch {
    // The scale still applies for this run.
  }
  return scale;
}
