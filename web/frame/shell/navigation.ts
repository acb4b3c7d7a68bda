// Which screen the shell shows. The page has no router: three view flags, the selected title
// and its tab, changed together by the operations below.
import type { CatalogApp } from '../catalog/types';
import type { PersonaMode } from './persona';

export type TitleTab = 'packaged' | 'specs' | 'developer' | 'chat';
export type HubTab = 'engine' | 'tasks' | 'feedback';

// What the title page shows under its header for a tab: the hub for a developer only, a
// player's developer tab shows the overview.
export type TitleBody = 'hub' | 'chat' | 'overview' | 'specs';

export function titleBody(tab: TitleTab, persona: PersonaMode): TitleBody {
  if (tab === 'developer' && persona === 'developer') return 'hub';
  if (tab === 'chat' || tab === 'specs') return tab;
  return 'overview';
}

export interface NavState {
  isDMsActive: boolean;
  isBrowseActive: boolean;
  isGreenlightActive: boolean;
  selectedAppId: string | null;
  activeTab: TitleTab;
  hubTab: HubTab;
  targetRecipientId: string | null;
  personaMode: PersonaMode;
}

export function initialNav(personaMode: PersonaMode): NavState {
  return {
    isDMsActive: false,
    isBrowseActive: false,
    isGreenlightActive: false,
    selectedAppId: null,
    activeTab: 'packaged',
    hubTab: 'engine',
    targetRecipientId: null,
    personaMode,
  };
}

const NO_VIEWS = { isDMsActive: false, isBrowseActive: false, isGreenlightActive: false };

const tabForPersona = (persona: PersonaMode): TitleTab => (persona === 'developer' ? 'developer' : 'packaged');

// The sidebar, direct messages, the catalogue and the Greenlight view open a title on the
// persona's own tab; the assistant keeps the tab.
export function selectApp(nav: NavState, id: string, keepTab = false): NavState {
  return { ...nav, ...NO_VIEWS, selectedAppId: id, activeTab: keepTab ? nav.activeTab : tabForPersona(nav.personaMode) };
}

// A loaded catalogue keeps the selected title when it still holds it, else selects its first.
export function withSelectionIn(nav: NavState, apps: readonly { id: string }[]): NavState {
  if (apps.length === 0 || apps.some((app) => app.id === nav.selectedAppId)) return nav;
  return { ...nav, selectedAppId: apps[0].id };
}

export function selectBrowse(nav: NavState): NavState {
  return { ...nav, ...NO_VIEWS, isBrowseActive: true, selectedAppId: null };
}

export function selectGreenlight(nav: NavState): NavState {
  return { ...nav, ...NO_VIEWS, isGreenlightActive: true, selectedAppId: null };
}

export function selectDMs(nav: NavState): NavState {
  return { ...nav, ...NO_VIEWS, isDMsActive: true, selectedAppId: null };
}

export function openDM(nav: NavState, userId: string): NavState {
  return { ...nav, isDMsActive: true, selectedAppId: null, targetRecipientId: userId };
}

// Where a sign-in starts: the default view with the account's persona, on the first title of
// the catalogue shown (none while it is still to load: the account's own then selects its first).
export function afterSignIn(apps: readonly { id: string }[], persona: PersonaMode): NavState {
  return withSelectionIn(initialNav(persona), apps);
}

export function togglePersona(nav: NavState, persona: PersonaMode): NavState {
  return { ...nav, personaMode: persona, activeTab: tabForPersona(persona) };
}

// After a change of persona, title or account: a tab that belongs to the other persona moves
// to this persona's own tab.
export function reconcileTab(nav: NavState): NavState {
  if (nav.personaMode === 'player' && nav.activeTab === 'developer') return { ...nav, activeTab: 'packaged' };
  if (nav.personaMode === 'developer' && nav.activeTab === 'packaged') return { ...nav, activeTab: 'developer' };
  return nav;
}

// The assistant's navigation tool. Returns null for a view name it does not know.
export function navigateView(nav: NavState, view: string): NavState | null {
  switch (view.toLowerCase()) {
    case 'catalog':
    case 'browse':
      return { ...nav, isBrowseActive: true, isGreenlightActive: false, isDMsActive: false };
    case 'greenlight':
      return { ...nav, isGreenlightActive: true, isBrowseActive: false, isDMsActive: false };
    case 'developer_hub':
      return { ...nav, ...NO_VIEWS, personaMode: 'developer', activeTab: 'developer' };
    case 'engine':
    case 'tasks':
    case 'feedback':
      return { ...nav, ...NO_VIEWS, personaMode: 'developer', activeTab: 'developer', hubTab: view.toLowerCase() as HubTab };
    case 'chat':
      return { ...nav, ...NO_VIEWS, activeTab: 'chat' };
    case 'specs':
      return { ...nav, ...NO_VIEWS, activeTab: 'specs' };
    case 'overview':
    case 'packaged':
      return { ...nav, ...NO_VIEWS, activeTab: 'packaged' };
    default:
      return null;
  }
}

export interface TourNavState {
  view?: 'browse' | 'greenlight' | 'game' | string;
  personaMode?: PersonaMode | string;
  activeTab?: string;
  devHubTab?: string;
}

const TITLE_TABS: readonly string[] = ['packaged', 'specs', 'developer', 'chat'];
const HUB_TABS: readonly string[] = ['engine', 'tasks', 'feedback'];

// A tour step moves the shell to the screen the step explains. The caller stores the step's
// persona (`tourPersona`), whatever the user's privileges.
export function tourPersona(navState: TourNavState | undefined): PersonaMode | null {
  return navState?.personaMode === 'player' || navState?.personaMode === 'developer' ? navState.personaMode : null;
}

export function applyTourNavState(nav: NavState, navState: TourNavState | undefined, apps: CatalogApp[]): NavState {
  if (!navState) return nav;
  const persona = tourPersona(navState);
  let next = persona ? { ...nav, personaMode: persona } : nav;
  const developerStep = persona === 'developer';
  const firstDev = () => apps.find((app) => app.developmentConfig?.enabled);
  if (navState.view === 'browse') next = selectBrowse(next);
  else if (navState.view === 'greenlight') next = selectGreenlight(next);
  else if (navState.view === 'game') {
    next = { ...next, ...NO_VIEWS };
    if (!next.selectedAppId && apps.length > 0) {
      const pick = (developerStep ? firstDev() : undefined) ?? apps[0];
      next = { ...next, selectedAppId: pick.id };
    } else if (developerStep && next.selectedAppId) {
      const selected = apps.find((app) => app.id === next.selectedAppId);
      if (!selected || !selected.developmentConfig?.enabled) {
        const dev = firstDev();
        if (dev) next = { ...next, selectedAppId: dev.id };
      }
    }
    if (navState.activeTab && TITLE_TABS.includes(navState.activeTab)) next = { ...next, activeTab: navState.activeTab as TitleTab };
    if (navState.devHubTab && HUB_TABS.includes(navState.devHubTab)) next = { ...next, hubTab: navState.devHubTab as HubTab };
  }
  return next;
}

export const SETTINGS_TABS = ['account', 'source_control', 'engines_storage', 'network_updates', 'voice_audio', 'ai_assistant'] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export function settingsTabFor(tab: unknown): SettingsTab {
  return (SETTINGS_TABS as readonly unknown[]).includes(tab) ? (tab as SettingsTab) : 'account';
}
