import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import { applyTourNavState, initialNav, navigateView, reconcileTab, selectApp, settingsTabFor, titleBody, tourPersona, type NavState } from './navigation';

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

describe('titleBody', () => {
  it.each([
    ['developer', 'developer', 'hub'],
    ['developer', 'player', 'overview'],
    ['chat', 'player', 'chat'],
    ['specs', 'developer', 'specs'],
    ['packaged', 'player', 'overview'],
  ] as const)('the %s tab of a %s shows the %s', (tab, persona, body) => expect(titleBody(tab, persona)).toBe(body));
});

describe('applyTourNavState', () => {
  const apps = [
    { id: 'sodrick', developmentConfig: { enabled: false } },
    { id: 'mirelay', developmentConfig: { enabled: true } },
  ] as CatalogApp[];
  const packagedOnly = [{ id: 'sodrick' }, { id: 'peskwin', developmentConfig: { enabled: false } }] as CatalogApp[];
  const cleared = { ...initialNav('player') };
  const onTitle = (id: string) => ({ ...cleared, selectedAppId: id, isGreenlightActive: true });
  it.each([
    ['browse clears the selection', base, { view: 'browse' }, apps, { dms: false, browse: true, greenlight: false, selected: null, persona: 'player' }],
    ['greenlight clears the selection', base, { view: 'greenlight', personaMode: 'player' }, apps, { dms: false, browse: false, greenlight: true, selected: null, persona: 'player' }],
    ['a player game step selects the first title', cleared, { view: 'game', personaMode: 'player' }, apps, { dms: false, browse: false, greenlight: false, selected: 'sodrick', persona: 'player' }],
    ['a developer game step selects the first dev title', cleared, { view: 'game', personaMode: 'developer' }, apps, { dms: false, browse: false, greenlight: false, selected: 'mirelay', persona: 'developer' }],
    ['a developer step moves off a title without a dev side', onTitle('sodrick'), { view: 'game', personaMode: 'developer' }, apps, { dms: false, browse: false, greenlight: false, selected: 'mirelay', persona: 'developer' }],
    ['a developer step moves off a title no longer listed', onTitle('gone'), { view: 'game', personaMode: 'developer' }, apps, { dms: false, browse: false, greenlight: false, selected: 'mirelay', persona: 'developer' }],
    ['without any dev title the selection stays', onTitle('peskwin'), { view: 'game', personaMode: 'developer' }, packagedOnly, { dms: false, browse: false, greenlight: false, selected: 'peskwin', persona: 'developer' }],
    ['without any dev title the first title is taken', cleared, { view: 'game', personaMode: 'developer' }, packagedOnly, { dms: false, browse: false, greenlight: false, selected: 'sodrick', persona: 'developer' }],
    ['a player step keeps the selection', onTitle('mirelay'), { view: 'game', personaMode: 'player' }, apps, { dms: false, browse: false, greenlight: false, selected: 'mirelay', persona: 'player' }],
    ['an empty catalogue selects nothing', cleared, { view: 'game', personaMode: 'developer' }, [], { dms: false, browse: false, greenlight: false, selected: null, persona: 'developer' }],
  ] as const)('%s', (_name, start, step, list, expected) => {
    const { tab: _tab, hub: _hub, ...shown } = view(applyTourNavState(start, step, list as CatalogApp[]))!;
    expect(shown).toEqual(expected);
  });

  it('only a game step sets its tabs', () => {
    expect(applyTourNavState(cleared, { view: 'game', activeTab: 'chat', devHubTab: 'tasks' }, apps)).toMatchObject({ activeTab: 'chat', hubTab: 'tasks' });
    expect(applyTourNavState(cleared, { view: 'browse', activeTab: 'chat', devHubTab: 'tasks' }, apps)).toMatchObject({ activeTab: 'packaged', hubTab: 'engine' });
  });

  it.each([
    [{ view: 'game', personaMode: 'developer' }, 'developer'],
    [{ view: 'browse', personaMode: 'player' }, 'player'],
    [{ view: 'browse', personaMode: 'admin' }, null],
    [{ view: 'browse' }, null],
  ] as const)('the persona stored for %j is %s', (step, expected) => expect(tourPersona(step)).toBe(expected));
});

it.each([
  ['voice_audio', 'voice_audio'],
  ['ai_assistant', 'ai_assistant'],
  ['nonsense', 'account'],
  [undefined, 'account'],
])('settings tab %s opens %s', (tab, expected) => expect(settingsTabFor(tab)).toBe(expected));
