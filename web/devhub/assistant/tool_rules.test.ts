import { describe, expect, it } from 'vitest';
import { AGENT_TOOLS } from '../../frame/ai/ai_tool_prompt';
import { personaGateError, resolveGame, textParam } from './tool_rules';
import { FORGE, OMBERTIDE, title, VANTREL } from './testing/tool_fakes';

const tool = (name: string) => AGENT_TOOLS.find((entry) => entry.name === name);

describe('personaGateError', () => {
  it.each([
    ['a player asking for a developer tool', 'sync_workspace', 'player', 'Tool "sync_workspace" is only available in developer mode.'],
    ['a player switching games', 'switch_game', 'player', null],
    ['a developer navigating', 'navigate_view', 'developer', null],
    ['a developer listing tasks', 'list_kanban_tasks', 'developer', null],
    ['no persona set', 'launch_editor', undefined, null],
    ['an unknown tool is not gated', 'rm_rf', 'player', null],
  ])('%s', (_name, name, persona, expected) => expect(personaGateError(tool(name), persona)).toBe(expected));

  it('names every persona of the tool, joined by a slash', () => {
    expect(personaGateError({ name: 'x', description: '', personas: ['developer', 'player'], parameters: {} }, 'admin')).toBe('Tool "x" is only available in developer/player mode.');
  });
});

describe('resolveGame', () => {
  const apps = [VANTREL, OMBERTIDE, FORGE];
  it.each([
    ['an id in upper case', { apps, selectedApp: null }, 'OMBERTIDE', 'ombertide'],
    ['a part of a name', { apps, selectedApp: null }, 'run', 'forge-run'],
    ['the first match in catalogue order', { apps: [FORGE, title('forge', 'Forge')], selectedApp: null }, 'forge', 'forge-run'],
    ['no match falls back to the selected title', { apps, selectedApp: OMBERTIDE }, 'nothing-like-it', 'ombertide'],
    ['no text takes the selected title', { apps, selectedApp: FORGE }, '', 'forge-run'],
    ['nothing selected takes the first title', { apps, selectedApp: null }, '', 'vantrel'],
    ['an empty catalogue with nothing selected', { apps: [], selectedApp: null }, 'vantrel', null],
  ])('%s', (_name, ctx, text, expected) => expect(resolveGame(ctx, text)?.id ?? null).toBe(expected));
});

describe('textParam', () => {
  it.each([
    ['text', { v: 'tasks' }, 'tasks'],
    ['a number the model wrote', { v: 3 }, '3'],
    ['absent', {}, ''],
    ['null', { v: null }, ''],
    ['an object', { v: { a: 1 } }, ''],
  ])('%s', (_name, parameters, expected) => expect(textParam(parameters, 'v')).toBe(expected));
});
