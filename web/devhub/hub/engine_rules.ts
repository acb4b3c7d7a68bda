// Which detected editor a title opens with, which project file a scan settles on, and the
// texts of launches.
import type { Activity } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { EngineRecord } from '../../frame/native/types';
import type { EngineKind } from './hub_rules';

export interface EngineChoiceInput {
  godotLike: boolean;
  savedGodotPath?: string | null;
  engineVersion?: string;
  godotSetting?: string | null;
}

// The executable path to select, or null when the list is empty.
export function chooseEngine(list: EngineRecord[], input: EngineChoiceInput): string | null {
  if (list.length === 0) return null;
  const lower = (text: string) => text.toLowerCase();
  if (!input.godotLike) {
    return (list.find((engine) => engine.version === input.engineVersion) ?? list[0]).executablePath;
  }
  const saved = input.savedGodotPath;
  if (saved) {
    const hit = list.find((engine) => lower(engine.executablePath) === lower(saved));
    if (hit) return hit.executablePath;
  }
  if (input.engineVersion) {
    const v = lower(input.engineVersion.trim());
    const w = v.replace(/\./g, '');
    const hit = list.find((engine) => lower(engine.version).includes(v) || lower(engine.executablePath).includes(v) || lower(engine.executablePath).includes(w));
    if (hit) return hit.executablePath;
  }
  const setting = input.godotSetting;
  if (setting) {
    const hit = list.find((engine) => lower(engine.executablePath) === lower(setting));
    if (hit) return hit.executablePath;
  }
  return list[0].executablePath;
}

export function projectFileAfterScan(found: string[], current: string, projectRelativePath: string | undefined): string {
  if (found.length > 0) {
    if (current !== '' && found.includes(current)) return current;
    return projectRelativePath && found.includes(projectRelativePath) ? projectRelativePath : found[0];
  }
  return current !== '' ? current : projectRelativePath ?? '';
}

export function toSlashes(path: string): string {
  return path.replace(/\\/g, '/');
}

export function engineOptionLabel(engine: EngineRecord): string {
  const version = engine.version.startsWith('{') ? 'Custom Engine Build' : engine.version;
  return `${version} (${engine.executablePath})`;
}

export function commandToRun(typed: string, configured: string | undefined): string {
  return typed.trim() || configured || '';
}

export function customLaunchStatus(command: string): string {
  return `Custom project launched (${command || 'auto-detected manifest'}) with Orvel IPC on port 27088!`;
}

export function launchActivity(kind: EngineKind, app: CatalogApp): Activity {
  const text =
    kind === 'unreal'
      ? `In Unreal Editor (${app.name})`
      : kind === 'godot'
        ? `In Godot Editor (${app.name})`
        : `Building ${app.name} (${app.developmentConfig?.engineVersion || 'Custom Engine'})`;
  return { type: 'developing', text, appId: app.id };
}

export const PROJECT_FILE_LABEL: Record<EngineKind, string> = { unreal: '.uproject', godot: 'project.godot', custom: 'Manifest / Binary' };
export const PROJECT_FILE_PLACEHOLDER: Record<EngineKind, string> = { unreal: 'Game.uproject', godot: 'project.godot', custom: 'Cargo.toml / orvel.project.json' };
export const COMMAND_PRESETS = ['cargo run', 'zig build run', 'npm run dev'];
