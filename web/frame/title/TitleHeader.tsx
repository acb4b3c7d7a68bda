// The head of the title page: the tall banner or the compact bar, the persona's tabs, follow
// and feedback, and for the player the install, update or play action.
import { useLayoutEffect, useRef, useState } from 'react';
import { catalogImage } from '../catalog/image_variants';
import type { CatalogApp } from '../catalog/types';
import type { PackageProgressPayload } from '../native/types';
import { BucksIcon } from '../people/BucksIcon';
import type { PersonaMode } from '../shell/persona';
import type { TitleTab } from '../shell/navigation';
import { Icon, type IconName } from '../ui/Icon';
import { bannerUse, formatBytes, isCompact, percentText, primaryKind, shownTags, tabsFor, tagBadge, windowBannerUse, type BannerMode, type TagIcon } from './header_rules';

export interface PrimaryAction {
  isInstalled: boolean;
  isUpToDate: boolean;
  isDownloading: boolean;
  downloadProgress: PackageProgressPayload | null;
  onLaunch: () => void;
  onInstallOrUpdate: () => void;
  sizeBytes?: number;
  version?: string;
  installedVersion?: string;
  hasPackaged: boolean;
  // The game runs: the button says so and why a click starts nothing.
  isRunning?: boolean;
  runningNotice?: string | null;
  // Why the install is offered again (an earlier one stopped midway), shown beside it.
  installNotice?: string | null;
}

export interface TitleHeaderProps {
  app: CatalogApp;
  activeTab: TitleTab;
  onTabChange: (tab: TitleTab) => void;
  userAccessLevel?: string;
  onOpenFeedback?: () => void;
  onToggleFollow?: (appId: string) => void;
  personaMode?: PersonaMode;
  primaryAction?: PrimaryAction;
}

const TAG_ICONS: Record<TagIcon, { icon: IconName; colour: string }> = {
  users: { icon: 'users', colour: 'text-green-400' },
  zap: { icon: 'zap', colour: 'text-amber-400' },
  gamepad: { icon: 'gamepad', colour: 'text-indigo-400' },
  sparkles: { icon: 'sparkles', colour: 'text-sky-400' },
};

const LEVEL_COLOURS: Record<string, string> = {
  admin: 'bg-red-500/20 text-red-300 border-red-500/40',
  developer: 'bg-purple-500/20 text-purple-300 border-purple-500/40',
  playtester: 'bg-blue-500/20 text-blue-300 border-blue-500/40',
};

export function TitleHeader({ app, activeTab, onTabChange, userAccessLevel = 'playtester', onOpenFeedback, onToggleFollow, personaMode = 'player', primaryAction }: TitleHeaderProps) {
  const [mode, setMode] = useState<BannerMode>('auto');
  const compact = isCompact(mode, activeTab, personaMode);
  // The banner's band or whole picture, for the box the banner fills: guessed from the window at
  // first and followed as the box is laid out and resized (before the frame is painted).
  const [bannerPicture, setBannerPicture] = useState(windowBannerUse);
  const bannerBox = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const box = bannerBox.current;
    if (compact || !box || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => {
      const { width, height } = entry.contentRect;
      if (height > 0) setBannerPicture(bannerUse(width / height));
    });
    observer.observe(box);
    return () => observer.disconnect();
  }, [compact]);
  const engine = app.developmentConfig?.engine;
  const engineAllowed = personaMode === 'developer' && (userAccessLevel === 'admin' || userAccessLevel === 'developer');
  const tabs = tabsFor(personaMode);
  const banner = catalogImage(app.bannerUrl, bannerPicture);
  const icon = catalogImage(app.iconUrl, 'icon');
  const followed = Boolean(app.isFollowed);
  const action = personaMode === 'player' ? primaryAction : undefined;

  const tabButtons = (label: 'compact' | 'banner') =>
    tabs.map((tab) => (
      <button
        key={tab.tab}
        type="button"
        role="tab"
        aria-selected={tab.tab === activeTab}
        onClick={() => onTabChange(tab.tab)}
        className={`whitespace-nowrap rounded-lg px-3 py-1.5 text-sm font-semibold ${tab.tab === activeTab ? 'bg-white/15 text-white' : 'text-slate-400 hover:bg-white/5 hover:text-white'}`}
      >
        {tab[label]}
      </button>
    ));

  if (compact) {
    return (
      // One row from the default window width up; below it the tabs take a row of their own. The
      // tagline sits under the name, so that it shares the name's room instead of what the tabs
      // leave beside it.
      // The blurred backdrop is clipped by a box of its own, so that a notice under the action
      // may hang below the bar.
      <header className="relative flex flex-wrap items-center gap-x-3 gap-y-2 border-b border-border bg-surface px-5 py-3" data-testid="title-header-compact">
        {banner.src && (
          <div className="absolute inset-0 overflow-hidden" aria-hidden="true">
            <img {...catalogImage(app.bannerUrl, 'backdrop')} alt="" className="h-full w-full object-cover opacity-10 blur-md" />
          </div>
        )}
        <div className="relative flex min-w-0 flex-1 items-center gap-3">
          {icon.src ? <img {...icon} alt="" className="h-9 w-9 shrink-0 rounded-lg object-cover" /> : <Icon name="gamepad" className="h-9 w-9 shrink-0 text-slate-500" />}
          <div className="min-w-0 flex-1">
            <div className="flex min-w-0 items-center gap-2">
              <h1 className="min-w-0 truncate text-lg font-bold leading-6 text-white" title={app.name}>{app.name}</h1>
              {engineAllowed && engine && <span className="shrink-0 rounded border border-purple-500/40 bg-purple-500/20 px-1.5 py-0.5 text-[10px] font-bold text-purple-300">{engine.toUpperCase()}</span>}
            </div>
            {app.tagline && (
              <p className="truncate text-xs text-slate-400" title={app.tagline} data-testid="compact-tagline">
                {app.tagline}
              </p>
            )}
          </div>
        </div>
        <nav className="relative order-last flex shrink-0 basis-full gap-1 xl:order-none xl:basis-auto" role="tablist">
          {tabButtons('compact')}
        </nav>
        <div className="relative z-10 flex shrink-0 items-center gap-2">
          {action && <CompactAction key={app.id} action={action} />}
          {onToggleFollow && (
            <button type="button" title={followed ? 'Following game' : 'Follow game'} onClick={() => onToggleFollow(app.id)} className={`rounded-lg p-2 hover:bg-white/10 ${followed ? 'text-amber-400' : 'text-slate-400'}`}>
              <Icon name="star" filled={followed} />
            </button>
          )}
          {onOpenFeedback && (
            <button type="button" title="Submit feedback or bug report" onClick={onOpenFeedback} className="rounded-lg p-2 text-slate-400 hover:bg-white/10 hover:text-white">
              <Icon name="feedback" />
            </button>
          )}
          <button type="button" title="Expand full game banner" onClick={() => setMode('expanded')} className="rounded-lg p-2 text-slate-400 hover:bg-white/10 hover:text-white">
            <Icon name="maximize" />
          </button>
        </div>
      </header>
    );
  }

  let badge: { text: string; colour: string };
  if (engineAllowed && engine) badge = { text: `${engine.toUpperCase()} ${app.developmentConfig?.engineVersion ?? ''}`, colour: LEVEL_COLOURS.developer };
  else if (personaMode === 'player') badge = { text: 'Verified Playtest', colour: 'bg-emerald-500/20 text-emerald-300 border-emerald-500/40' };
  else badge = { text: userAccessLevel.toUpperCase(), colour: LEVEL_COLOURS[userAccessLevel] ?? 'bg-slate-500/20 text-slate-300 border-slate-500/40' };

  return (
    <header ref={bannerBox} className="relative overflow-hidden border-b border-border" data-testid="title-header-banner">
      {banner.src ? <img {...banner} alt="" aria-hidden="true" className="absolute inset-0 h-full w-full object-cover opacity-50" /> : <div className="absolute inset-0 bg-gradient-to-br from-slate-800 to-slate-950" />}
      <div className="absolute inset-0 bg-gradient-to-t from-background via-background/60 to-transparent" />
      <div className="relative flex min-h-[18rem] flex-col justify-between p-6">
        <div className="flex items-start justify-between gap-4">
          <div className="flex flex-wrap items-center gap-2">
            <span className={`rounded-full border px-2.5 py-0.5 text-[10px] font-bold uppercase ${badge.colour}`}>{badge.text}</span>
            {shownTags(app.tags).map((tag) => {
              const info = tagBadge(tag);
              return (
                <span key={tag} className="flex items-center gap-1 rounded-full bg-black/40 px-2.5 py-0.5 text-[11px] text-slate-200">
                  <Icon name={TAG_ICONS[info.icon].icon} className={`h-3 w-3 ${TAG_ICONS[info.icon].colour}`} /> {info.label}
                </span>
              );
            })}
          </div>
          <button type="button" title="Minimize banner to compact bar" onClick={() => setMode('compact')} className="rounded-lg bg-black/40 p-2 text-slate-300 hover:text-white">
            <Icon name="minimize" />
          </button>
        </div>
        <div className="mt-8 flex flex-wrap items-end justify-between gap-4">
          <div className="min-w-0">
            <h1 className="text-4xl font-black text-white drop-shadow">{app.name}</h1>
            {app.tagline && <p className="mt-1 truncate text-sm text-slate-300">{app.tagline}</p>}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            {onToggleFollow && (
              <button
                type="button"
                title={followed ? 'Unfollow this game' : 'Follow this game to pin it to your library'}
                onClick={() => onToggleFollow(app.id)}
                className={`flex items-center gap-1.5 rounded-lg border px-3 py-2 text-sm font-semibold ${followed ? 'border-amber-500/50 bg-amber-500/15 text-amber-300' : 'border-white/20 bg-black/40 text-slate-200 hover:bg-black/60'}`}
              >
                <Icon name="star" filled={followed} /> {followed ? 'Following' : 'Follow'}
              </button>
            )}
            {onOpenFeedback && (
              <button type="button" data-tour-id="hero-feedback-btn" title="Submit feedback or bug reports for this game" onClick={onOpenFeedback} className="flex items-center gap-1.5 rounded-lg border border-white/20 bg-black/40 px-3 py-2 text-sm font-semibold text-slate-200 hover:bg-black/60">
                <Icon name="feedback" /> Feedback
              </button>
            )}
            {action && (
              <div data-tour-id="hero-primary-action">
                <BannerAction key={app.id} action={action} />
              </div>
            )}
          </div>
        </div>
        <div className="mt-6 flex flex-wrap items-center justify-between gap-3">
          <nav className="flex gap-1" role="tablist">
            {tabButtons('banner')}
          </nav>
          {personaMode === 'player' && (app.matchmakingBounty ?? 0) > 0 && (
            <span className="flex items-center gap-1.5 rounded-full bg-amber-500/15 px-3 py-1 text-xs font-semibold text-amber-300">
              <BucksIcon className="h-4 w-4" /> +{app.matchmakingBounty} XQ Playtest Bounty
            </span>
          )}
        </div>
      </div>
    </header>
  );
}

const BIG = 'flex items-center justify-center gap-2 rounded-xl px-6 py-3 text-sm font-black tracking-wide text-white shadow-lg';
const SMALL = 'flex items-center justify-center gap-1.5 rounded-lg px-3 py-1.5 text-xs font-bold text-white';
// PLAY and RUNNING take the same width, so the click that starts the game moves nothing.
const BIG_PLAY = `${BIG} min-w-[11rem]`;
const SMALL_PLAY = `${SMALL} min-w-[5.5rem]`;

// The running game's button. A click on it is a second start, which is refused: only then does
// the header say why, in a notice that hangs under the button and pushes nothing aside. The
// notice goes with the game's exit (the button goes) or with another title (a new button).
function RunningButton({ action, className, iconClass, label }: { action: PrimaryAction; className: string; iconClass?: string; label: string }) {
  const [refused, setRefused] = useState(false);
  const notice = refused ? (action.runningNotice ?? null) : null;
  return (
    <span className="relative block" data-testid="game-running">
      <button
        type="button"
        aria-disabled="true"
        title={notice ?? undefined}
        onClick={() => {
          setRefused(true);
          action.onLaunch();
        }}
        className={`${className} cursor-default bg-emerald-900`}
      >
        <Icon name="play" filled className={iconClass} /> {label}
      </button>
      {notice && (
        <span role="status" className="absolute right-0 top-full z-20 mt-1.5 w-max max-w-[18rem] rounded-md border border-emerald-500/30 bg-slate-950/95 px-2.5 py-1.5 text-right text-xs text-emerald-200 shadow-lg">
          {notice}
        </span>
      )}
    </span>
  );
}

function BannerAction({ action }: { action: PrimaryAction }) {
  switch (primaryKind(action)) {
    case 'downloading':
      return (
        <span className={`${BIG} bg-slate-700`} role="status">
          <Icon name="loader" /> Downloading {percentText(action.downloadProgress?.percentage)}
        </span>
      );
    case 'running':
      return <RunningButton action={action} className={BIG_PLAY} label="RUNNING" />;
    case 'play':
      return (
        <button type="button" onClick={action.onLaunch} className={`${BIG_PLAY} bg-emerald-600 hover:bg-emerald-500`}>
          <Icon name="play" filled /> PLAY GAME
        </button>
      );
    case 'play-or-update':
      return (
        <div className="flex gap-2">
          <button type="button" title={`Play currently installed build v${action.installedVersion}`} onClick={action.onLaunch} className={`${BIG} bg-slate-700 hover:bg-slate-600`}>
            <Icon name="play" filled /> Play v{action.installedVersion}
          </button>
          <button type="button" onClick={action.onInstallOrUpdate} className={`${BIG} bg-primary hover:bg-primary-hover`}>
            <Icon name="download" /> Update v{action.version}
          </button>
        </div>
      );
    case 'install': {
      const size = formatBytes(action.sizeBytes);
      const button = (
        <button type="button" onClick={action.onInstallOrUpdate} className={`${BIG} bg-primary hover:bg-primary-hover`}>
          <Icon name="download" /> {size ? `Install (${size})` : 'Install'}
        </button>
      );
      if (!action.installNotice) return button;
      return (
        <span className="flex flex-col items-end gap-1.5">
          {button}
          <span role="status" className="max-w-[18rem] text-right text-xs text-amber-200">
            {action.installNotice}
          </span>
        </span>
      );
    }
    default:
      return (
        <span className={`${BIG} bg-slate-800 text-slate-400`}>
          <Icon name="code" /> In Development
        </span>
      );
  }
}

function CompactAction({ action }: { action: PrimaryAction }) {
  if (action.isDownloading) {
    return (
      <span className={`${SMALL} bg-slate-700`} role="status">
        <Icon name="loader" className="h-3 w-3" /> {percentText(action.downloadProgress?.percentage)}
      </span>
    );
  }
  if (action.isRunning) return <RunningButton action={action} className={SMALL_PLAY} iconClass="h-3 w-3" label="Running" />;
  if (action.isInstalled && action.isUpToDate) {
    return (
      <button type="button" onClick={action.onLaunch} className={`${SMALL_PLAY} bg-emerald-600 hover:bg-emerald-500`}>
        <Icon name="play" filled className="h-3 w-3" /> Play
      </button>
    );
  }
  if (action.hasPackaged) {
    return (
      <button type="button" title={action.installNotice ?? undefined} onClick={action.onInstallOrUpdate} className={`${SMALL} bg-primary hover:bg-primary-hover`}>
        <Icon name="download" className="h-3 w-3" /> {action.isInstalled ? 'Update' : 'Install'}
      </button>
    );
  }
  return null;
}
