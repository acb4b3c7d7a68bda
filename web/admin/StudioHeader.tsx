// The studio's header: the role's heading, the tab bar with its badges, the active tab's action
// and the close button.
import { Icon, type IconName } from '../frame/ui/Icon';
import { headerAction, studioHeading, type HeaderAction, type StudioTab, type StudioTabId } from './studio_rules';

const TAB_ICONS: Record<StudioTabId, IconName> = {
  projects: 'gamepad',
  submissions: 'compass',
  greenlight: 'star',
  team: 'users',
  feedback: 'feedback',
  launcher: 'download',
};

const ACTION_ICONS: Record<HeaderAction, IconName> = {
  addTitle: 'plus',
  refreshSubmissions: 'refresh',
  addMember: 'userPlus',
  refreshFeedback: 'refresh',
  refreshReleases: 'refresh',
};

export interface StudioHeaderProps {
  isAdmin: boolean;
  tabs: StudioTab[];
  activeTab: StudioTabId;
  onTab: (tab: StudioTabId) => void;
  onAction: (action: HeaderAction) => void;
  // The refresh action whose list is loading spins its icon.
  busy: Partial<Record<HeaderAction, boolean>>;
  onClose: () => void;
}

export function StudioHeader({ isAdmin, tabs, activeTab, onTab, onAction, busy, onClose }: StudioHeaderProps) {
  const heading = studioHeading(isAdmin);
  const action = headerAction(activeTab);
  return (
    <header className="border-b border-border px-6 pt-4">
      <div className="flex items-center gap-4">
        <div className="flex min-w-0 flex-1 items-center gap-3">
          <div className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-xl ${isAdmin ? 'bg-rose-500/15 text-rose-300' : 'bg-primary/15 text-blue-300'}`}>
            <Icon name={isAdmin ? 'shield' : 'gamepad'} className="h-5 w-5" />
          </div>
          <div className="min-w-0">
            <h2 className="truncate text-lg font-bold text-white">{heading.title}</h2>
            <p className="truncate text-xs text-slate-400">{heading.subtitle}</p>
          </div>
        </div>
        {action && (
          <button
            type="button"
            onClick={() => onAction(action.action)}
            className="inline-flex items-center gap-1.5 rounded-lg bg-primary px-3 py-1.5 text-xs font-semibold text-white hover:bg-primary-hover"
          >
            <Icon name={ACTION_ICONS[action.action]} className={`h-3.5 w-3.5 ${busy[action.action] ? 'animate-spin' : ''}`} />
            {action.label}
          </button>
        )}
        <button type="button" aria-label="Close studio" onClick={onClose} className="rounded-md p-1.5 text-slate-400 hover:bg-surfaceHover hover:text-white">
          <Icon name="x" />
        </button>
      </div>
      <nav className="mt-3 flex gap-1 overflow-x-auto pb-2" role="tablist" aria-label="Studio tabs">
        {tabs.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={tab.id === activeTab}
            data-tab-id={tab.id}
            onClick={() => onTab(tab.id)}
            className={`inline-flex shrink-0 items-center gap-1.5 whitespace-nowrap rounded-lg px-2 py-1.5 text-[0.75rem] font-semibold xl:px-3 xl:text-xs ${tab.id === activeTab ? 'bg-primary text-white' : 'text-slate-300 hover:bg-surfaceHover'}`}
          >
            {/* Below the default window width the labels need the icons' room. */}
            <Icon name={TAB_ICONS[tab.id]} className="hidden h-3.5 w-3.5 xl:block" />
            {tab.label}
            {tab.badge > 0 && (
              <span data-testid={`badge-${tab.id}`} className={`rounded-full bg-rose-500 px-1.5 text-[10px] font-bold text-white ${tab.pulse ? 'animate-pulse' : ''}`}>
                {tab.badge}
              </span>
            )}
          </button>
        ))}
      </nav>
    </header>
  );
}
