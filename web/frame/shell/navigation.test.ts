import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import { applyTourNav, initialNav, navigateView, reconcileTab, selectApp, settingsTabFor, type NavState } from './navigation';

const base: NavState = { ...initialNav('player'), selectedAppId: 'vantrel', activeTab: 'chat', isDMsActive: true };
const view = (nav: NavState | null) =>
  nav && { dms: nav.isDMsActive, browse: nav.isBrowseActive, greenlight: nav.isGreenlightActive, tab: nav.activeTab, hub: nav.hubTab, persona: nav.personaMode, selected: nav.selectedAppId };

describe('navigateView', () => {
  it.each([
    ['catalog', { dms: false, browse: true, greenlight: false, tab: 'chat', hub: 'engine', persona: 'player', selected: 'vantrel' }],
    ['Browse', { dms: false, browse: true, greenlight: false, tab: 'chat', hub: 'engine', persona: 'player', selected: 'vantrel' }],
    ['greenlight', { dms: false, browse: false, greenlight: true, tab: 'chat', hub: 'engine', persona: 'player', selected: 'vantrel' }],
    ['developer_hub', { dms: false, browse: false, greenlight: false, tab: 'developer', hub: 'engine', persona: 'developer', selected: 'vantrel' }],
    ['tasks', { dms: false, browse: false, greenlight: false, tab: 'developer', hub: 'tasks', persona: 'developer', selected: 'vantrel' }],
    ['feedback', { dms: false, browse: false, greenlight: false, tab: 'developer', hub: 'feedback', persona: 'developer', selected: 'vantrel' }],
    ['specs', { dms: false, browse: false, greenlight: false, tab: 'specs', hub: 'engine', persona: 'player', selected: 'vantrel' }],
    ['overview', { dms: false, browse: false, greenlight: false, tab: 'packaged', hub: 'engine', persona: 'player', selected: 'vantrel' }],
    ['chat', { dms: false, browse: false, greenlight: false, tab: 'chat', hub: 'engine', persona: 'player', selected: 'vantrel' }],
    ['settings', null],
  ])('%s', (name, expected) => expect(view(navigateView(base, name))).toEqual(expected));
});

describe('tabs follow the persona', () => {
  it.each([
    ['player', 'developer', 'packaged'],
    ['player', 'chat', 'chat'],
    ['developer', 'packaged', 'developer'],
    ['developer', 'chat', 'chat'],
    ['developer', 'specs', 'specs'],
  ] as const)('%s on %s shows %s', (persona, tab, expected) => {
    expect(reconcileTab({ ...base, personaMode: persona, activeTab: tab }).activeTab).toBe(expected);
  });

  it('a title chosen in the sidebar opens on the persona tab, from the assistant it keeps the tab', () => {
    const developer = { ...base, personaMode: 'developer' as const };
    expect(selectApp(developer, 'sodrick').activeTab).toBe('developer');
    expect(selectApp(base, 'sodrick').activeTab).toBe('packaged');
    expect(selectApp(base, 'sodrick', true).activeTab).toBe('chat');
    expect(view(selectApp(base, 'sodrick'))?.dms).toBe(false);
  });
});

describe('applyTourNav', () => {
  const apps = [
    { id: 'sodrick', developmentConfig: { enabled: false } },
    { id: 'mirelay', developmentConfig: { enabled: true } },
  ] as CatalogApp[];
  const cleared = { ...initialNav('player') };
  it.each([
    ['browse clears the selection', base, { view: 'browse' }, { browse: true, selected: null, stored: false }],
    ['a player game step selects the first title', cleared, { view: 'game', personaMode: 'player' }, { browse: false, selected: 'sodrick', stored: true }],
    ['a developer game step selects the first dev title', cleared, { view: 'game', personaMode: 'developer' }, { browse: false, selected: 'mirelay', stored: true }],
    ['a developer step moves off a title without a dev side', { ...cleared, selectedAppId: 'sodrick' }, { view: 'game', personaMode: 'developer' }, { browse: false, selected: 'mirelay', stored: true }],
    ['a player step keeps the selection', { ...cleared, selectedAppId: 'mirelay' }, { view: 'game' }, { browse: false, selected: 'mirelay', stored: false }],
  ] as const)('%s', (_name, start, step, expected) => {
    const result = applyTourNav(start, step, apps);
    expect({ browse: result.nav.isBrowseActive, selected: result.nav.selectedAppId, stored: result.personaStored }).toEqual(expected);
  });

  it('only a game step sets its tabs', () => {
    expect(applyTourNav(cleared, { view: 'game', activeTab: 'chat', devHubTab: 'tasks' }, apps).nav).toMatchObject({ activeTab: 'chat', hubTab: 'tasks' });
    expect(applyTourNav(cleared, { view: 'browse', activeTab: 'chat' }, apps).nav.activeTab).toBe('packaged');
  });
});

it.each([
  ['voice_audio', 'voice_audio'],
  ['ai_assistant', 'ai_assistant'],
  ['nonsense', 'account'],
  [undefined, 'account'],
])('settings tab %s opens %s', (tab, expected) => expect(settingsTabFor(tab)).toBe(expected));
