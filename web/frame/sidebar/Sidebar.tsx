// The fixed left column: brand, persona switch, navigation, shortcuts, the library and the
// account area. It holds no application state; every action calls back into the shell.
import { useCallback, useMemo, useRef, useState } from 'react';
import { VoiceWidget } from '../voice/VoiceWidget';
import type { CurrentUser, LauncherRelease } from '../api/types';
import type { LibraryFirst } from '../catalog/library_first';
import type { CatalogApp } from '../catalog/types';
import { BucksIcon } from '../people/BucksIcon';
import { UserAvatar } from '../people/UserAvatar';
import { isDevPrivileged } from '../shell/shell_settings';
import type { PersonaMode } from '../shell/persona';
import { Icon } from '../ui/Icon';
import { AccountMenu } from './AccountMenu';
import { Library } from './LibraryList';
import { RunningGamesPrompt } from './RunningGamesPrompt';
import { runningGameNames, runningGamesNotice, type AccountLeave } from './running_games_prompt';
import { balanceText, libraryList, roleLabel, type LibraryFilter } from './sidebar_rules';

export interface SidebarProps {
  apps: CatalogApp[];
  // A long catalogue's first screen, shown in place of `apps` until its titles have been read.
  first?: LibraryFirst | null;
  selectedAppId: string | null;
  // Titles whose game runs now.
  runningAppIds?: ReadonlySet<string>;
  onSelectApp: (id: string) => void;
  onToggleFollow?: (id: string) => void;
  isBrowseActive?: boolean;
  onSelectBrowse?: () => void;
  isGreenlightActive?: boolean;
  onSelectGreenlight?: () => void;
  personaMode?: PersonaMode;
  onTogglePersonaMode?: (persona: PersonaMode) => void;
  isDMsActive?: boolean;
  onSelectDMs: () => void;
  unreadDMsCount?: number;
  currentUser: CurrentUser | null;
  onSwitchUser: (user: CurrentUser | null) => void;
  onOpenSettings: (tab?: string) => void;
  onOpenAdmin: () => void;
  onOpenLogin: () => void;
  onOpenChangePassword: () => void;
  onOpenFeedback?: () => void;
  onOpenProfile?: () => void;
  availableUpdate?: LauncherRelease | null;
  onOpenUpdate: () => void;
  currentVersion: string;
  isAiAssistantOpen?: boolean;
  onToggleAiAssistant?: () => void;
  onOpenTours?: () => void;
}

const NAV = 'flex w-full items-center gap-2.5 rounded-lg px-3 py-2 text-sm font-medium';
// A label keeps one line beside its badge; a narrower column cuts it (whole on hover).
const NAV_LABEL = 'min-w-0 flex-1 truncate text-left';
const navClass = (active: boolean | undefined) => `${NAV} ${active ? 'bg-primary/20 text-white' : 'text-slate-400 hover:bg-surfaceHover hover:text-white'}`;

export function Sidebar(props: SidebarProps) {
  const { selectedAppId, currentUser, personaMode = 'player' } = props;
  const first = props.first ?? null;
  const apps = first ? first.rows : props.apps;
  const [menuOpen, setMenuOpen] = useState(false);
  // A sign-out or switch waiting for the player's answer while games run.
  const [leaving, setLeaving] = useState<AccountLeave | null>(null);
  const runningNames = useMemo(() => runningGameNames(apps, props.runningAppIds), [apps, props.runningAppIds]);
  const { onSwitchUser, onOpenLogin } = props;
  // No account: the shell's sign-out ends everything of this one before its token goes.
  const leaveNow = useCallback(
    (leave: AccountLeave) => {
      if (leave === 'sign-out') onSwitchUser(null);
      onOpenLogin();
    },
    [onSwitchUser, onOpenLogin],
  );
  const leaveAccount = (leave: AccountLeave) => (runningNames.length > 0 ? setLeaving(leave) : leaveNow(leave));
  const [filter, setFilter] = useState<LibraryFilter>('all');
  const admin = currentUser?.globalRole === 'admin';
  const privileged = isDevPrivileged(currentUser, first ? first.grants : apps);
  const list = useMemo(() => libraryList(apps, filter), [apps, filter]);
  const followedAmong = useMemo(() => apps.filter((app) => app.isFollowed === true).length, [apps]);
  const followedCount = first ? first.followed : followedAmong;
  const titleCount = first ? first.total : apps.length;
  const scroller = useRef<HTMLDivElement>(null);
  const getScroller = useCallback(() => scroller.current, []);
  const showAll = useCallback(() => setFilter('all'), []);
  const selectedName = apps.find((app) => app.id === selectedAppId)?.name;
  const unread = props.unreadDMsCount ?? 0;

  return (
    <aside className="flex h-full w-72 shrink-0 flex-col border-r border-border bg-surface" data-testid="sidebar">
      <div className="flex items-center justify-between gap-1 border-b border-border px-4 py-4" data-tour-id="sidebar-brand-header">
        <div className="flex min-w-0 flex-1 items-center gap-2">
          <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl bg-gradient-to-br from-primary to-dev text-white">
            <Icon name="sparkles" />
          </span>
          <div className="min-w-0">
            <div className="flex items-center gap-1.5">
              <span className="font-black text-white">Orvel</span>
              <span className="rounded bg-white/10 px-1.5 py-0.5 font-mono text-[10px] text-slate-300" data-testid="version-badge">
                v{props.currentVersion || '0.1.0'}
              </span>
            </div>
            <div className="truncate whitespace-nowrap text-[11px] text-slate-400" title={personaMode === 'developer' ? 'Studio & Dev Console' : 'Playtester Hub'} data-testid="brand-subtitle">
              {personaMode === 'developer' ? 'Studio & Dev Console' : 'Playtester Hub'}
            </div>
          </div>
        </div>
        <div className="flex shrink-0 items-center">
          {props.onOpenTours && (
            <button type="button" title="Interactive Feature Tutorials (Playtester & Developer Tours)" onClick={props.onOpenTours} className="rounded-lg p-1.5 text-slate-400 hover:bg-surfaceHover hover:text-white">
              <Icon name="compass" />
            </button>
          )}
          {currentUser && (
            <button type="button" data-tour-id="sidebar-studio-btn" title={admin ? 'Open Admin Studio' : 'Open Title Studio'} onClick={props.onOpenAdmin} className="rounded-lg p-1.5 text-slate-400 hover:bg-surfaceHover hover:text-white">
              <Icon name={admin ? 'shield' : 'gamepad'} />
            </button>
          )}
        </div>
      </div>

      <div ref={scroller} className="flex-1 overflow-y-auto px-3 py-3">
        {privileged && props.onTogglePersonaMode && (
          <div className="mb-3 grid grid-cols-2 gap-1 rounded-lg bg-background p-1" data-tour-id="sidebar-persona-switcher">
            {(['player', 'developer'] as const).map((persona) => (
              <button
                key={persona}
                type="button"
                aria-pressed={personaMode === persona}
                onClick={() => props.onTogglePersonaMode?.(persona)}
                className={`rounded-md py-1.5 text-xs font-semibold ${personaMode === persona ? (persona === 'developer' ? 'bg-dev text-white' : 'bg-primary text-white') : 'text-slate-400 hover:text-white'}`}
              >
                {persona === 'player' ? 'Player' : 'Dev Studio'}
              </button>
            ))}
          </div>
        )}

        <nav className="space-y-1">
          {props.onSelectBrowse && (
            <button type="button" className={navClass(props.isBrowseActive)} onClick={props.onSelectBrowse}>
              <Icon name="compass" /> <span className={NAV_LABEL} title="Browse Catalog">Browse Catalog</span>
              <span className="rounded bg-white/10 px-1.5 text-[10px]">{titleCount}</span>
            </button>
          )}
          {props.onSelectGreenlight && (
            <button type="button" data-tour-id="sidebar-greenlight" className={navClass(props.isGreenlightActive)} onClick={props.onSelectGreenlight}>
              <Icon name="sparkles" /> <span className={NAV_LABEL} title="Greenlight Arena">Greenlight Arena</span>
              <span className="flex items-center gap-0.5 rounded bg-amber-500/15 px-1.5 text-[10px] text-amber-300">
                <BucksIcon className="h-3 w-3" /> +10 XQ
              </span>
            </button>
          )}
          <button type="button" className={navClass(props.isDMsActive)} onClick={props.onSelectDMs}>
            <Icon name="message" /> <span className={NAV_LABEL} title="Direct Messages">Direct Messages</span>
            {unread > 0 && (
              <span className="animate-pulse rounded-full bg-red-600 px-1.5 text-[10px] font-bold text-white" data-testid="unread-badge">
                {unread}
              </span>
            )}
          </button>
        </nav>

        <div className="mt-3 flex gap-1" data-tour-id="sidebar-utility-strip">
          {props.onToggleAiAssistant && (
            <button type="button" title="Open Orvel Copilot AI Assistant" onClick={props.onToggleAiAssistant} className={`flex flex-1 items-center justify-center gap-1.5 rounded-lg border px-2 py-1.5 text-xs ${props.isAiAssistantOpen ? 'border-dev bg-dev/20 text-white' : 'border-border text-slate-400 hover:text-white'}`}>
              <Icon name="bot" /> Copilot AI
            </button>
          )}
          {props.onOpenFeedback && (
            <button type="button" title="Submit suggestions or bug feedback directly to developers" onClick={props.onOpenFeedback} className="flex flex-1 items-center justify-center gap-1.5 rounded-lg border border-border px-2 py-1.5 text-xs text-slate-400 hover:text-white">
              <Icon name="feedback" /> Feedback
            </button>
          )}
        </div>

        <div className="mt-5 flex items-center justify-between px-1">
          <span className="text-[11px] font-bold uppercase tracking-wider text-slate-500">Library</span>
          {currentUser && (
            <button type="button" title={admin ? 'Add a new game or open Admin Studio' : 'Add your own game title'} onClick={props.onOpenAdmin} className="rounded p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
              <Icon name="plus" className="h-3.5 w-3.5" />
            </button>
          )}
        </div>
        <div className="mt-2 flex gap-1 px-1 text-xs">
          <button type="button" aria-pressed={filter === 'all'} onClick={() => setFilter('all')} className={`rounded px-2 py-0.5 ${filter === 'all' ? 'bg-white/10 text-white' : 'text-slate-500 hover:text-white'}`}>
            All ({titleCount})
          </button>
          <button type="button" aria-pressed={filter === 'followed'} aria-label="Followed" onClick={() => setFilter('followed')} className={`flex items-center gap-1 rounded px-2 py-0.5 ${filter === 'followed' ? 'bg-white/10 text-white' : 'text-slate-500 hover:text-white'}`}>
            <Icon name="star" className="h-3 w-3" /> {followedCount}
          </button>
        </div>

        <Library
          list={list}
          filter={filter}
          onShowAll={showAll}
          selectedAppId={selectedAppId}
          personaMode={personaMode}
          onSelectApp={props.onSelectApp}
          onToggleFollow={props.onToggleFollow}
          getScroller={getScroller}
          runningAppIds={props.runningAppIds}
        />
      </div>

      <div className="relative border-t border-border p-3">
        {props.availableUpdate && (
          <button type="button" onClick={props.onOpenUpdate} className="mb-2 flex w-full items-center gap-2 rounded-lg border border-emerald-500/40 bg-emerald-500/10 px-3 py-2 text-sm text-emerald-300 hover:bg-emerald-500/20" data-testid="update-available">
            <Icon name="sparkles" className="h-4 w-4 animate-pulse" /> <span className="flex-1 text-left font-semibold">Update Available</span>
            <span className="font-mono text-xs">v{props.availableUpdate.version}</span>
          </button>
        )}
        <VoiceWidget onOpenSettings={() => props.onOpenSettings('voice_audio')} appName={selectedName} />
        {currentUser ? (
          <div className="flex items-center gap-1">
            <button type="button" title="View & Edit Profile / Avatar" onClick={props.onOpenProfile} className="flex min-w-0 flex-1 items-center gap-2 rounded-lg p-1 text-left hover:bg-surfaceHover">
              <UserAvatar src={currentUser.avatarUrl} name={currentUser.displayName} role={currentUser.globalRole} size="sm" />
              {/* The name has the row to itself; the balance goes beside the role below it. */}
              <span className="min-w-0 flex-1">
                <span className="block truncate text-sm font-semibold text-white" title={currentUser.displayName} data-testid="account-name">
                  {currentUser.displayName}
                </span>
                <span className="flex items-center gap-2 text-[10px] text-slate-500">
                  <span className="truncate" title={roleLabel(currentUser.globalRole)}>
                    {roleLabel(currentUser.globalRole)}
                  </span>
                  <span title={`Tovren Bucks: ${balanceText(currentUser.tovrenBucks)} XQ`} className="flex shrink-0 items-center gap-0.5 font-semibold text-amber-300" data-testid="balance">
                    <BucksIcon className="h-3 w-3" /> {balanceText(currentUser.tovrenBucks)}
                  </span>
                </span>
              </span>
            </button>
            <button type="button" aria-label="Account options" title="Account options" onClick={() => setMenuOpen(!menuOpen)} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
              <Icon name="chevronUp" />
            </button>
            <button type="button" aria-label="Settings" title="Settings" onClick={() => props.onOpenSettings('account')} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
              <Icon name="settings" />
            </button>
            {menuOpen && (
              <AccountMenu
                user={currentUser}
                onClose={() => setMenuOpen(false)}
                onOpenAdmin={props.onOpenAdmin}
                onOpenProfile={props.onOpenProfile}
                onOpenFeedback={props.onOpenFeedback}
                onOpenChangePassword={props.onOpenChangePassword}
                onSwitchAccount={() => leaveAccount('switch')}
                onSignOut={() => leaveAccount('sign-out')}
              />
            )}
            {leaving && (
              <RunningGamesPrompt
                notice={runningGamesNotice(runningNames, leaving)}
                onKeepPlaying={() => setLeaving(null)}
                onLeave={() => {
                  setLeaving(null);
                  leaveNow(leaving);
                }}
              />
            )}
          </div>
        ) : (
          <button type="button" onClick={props.onOpenLogin} className="flex w-full items-center justify-center gap-2 rounded-lg bg-primary px-3 py-2 text-sm font-bold text-white hover:bg-primary-hover">
            <Icon name="user" /> Sign In to Cloud
          </button>
        )}
      </div>
    </aside>
  );
}
