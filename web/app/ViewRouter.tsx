// The shell's main area: the view the navigation state names, the selected title's page, or
// the loader while there is nothing of the account to show yet.
import { useCallback } from 'react';
import * as navigation from '../frame/shell/navigation';
import { Icon } from '../frame/ui/Icon';
import { BrowseCatalog, DirectMessages, GreenlightArena } from './lazy_parts';
import type { ShellParts } from './shell_parts';
import { TitlePage } from './TitlePage';

// `waiting`: the catalogue is loading, or an account's session has just ended.
export function ViewRouter(props: ShellParts & { waiting: boolean }) {
  const { nav, setNav, currentUser, apps, onSelectApp, onOpenAiAssistant, selectedApp } = props;
  const onClearTargetRecipient = useCallback(() => setNav((current) => ({ ...current, targetRecipientId: null })), [setNav]);

  if (props.waiting) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 text-slate-400" data-testid="loading">
        <Icon name="loader" className="h-8 w-8 text-primary" />
        <p className="text-sm">Connecting to Cloudflare &amp; loading catalog...</p>
      </div>
    );
  }
  if (nav.isDMsActive) {
    return (
      <DirectMessages
        currentUser={currentUser}
        targetRecipientId={nav.targetRecipientId}
        onClearTargetRecipient={onClearTargetRecipient}
        apps={apps}
        appStates={props.appStates}
        onSelectApp={onSelectApp}
        onSetActivity={props.presence.onSetActivity}
        settings={props.settings}
        currentActivity={props.presence.currentActivity}
        onOpenAiAssistant={onOpenAiAssistant}
        runningGames={props.runningGames}
      />
    );
  }
  if (nav.isBrowseActive) {
    return (
      <BrowseCatalog
        apps={apps}
        onSelectApp={onSelectApp}
        onToggleFollow={props.onToggleFollow}
        currentUser={currentUser}
        onOpenGreenlight={() => setNav(navigation.selectGreenlight)}
        onOpenAdmin={() => props.dialogs.openDialog('admin')}
        onOpenAiAssistant={onOpenAiAssistant}
      />
    );
  }
  if (nav.isGreenlightActive) {
    return (
      <GreenlightArena
        apps={apps}
        currentUser={currentUser}
        onSelectApp={onSelectApp}
        onOpenLogin={() => props.dialogs.openDialog('login')}
        onOpenAdmin={() => props.dialogs.openDialog('admin')}
        onRewardReceived={props.onRewardReceived}
      />
    );
  }
  if (selectedApp) return <TitlePage {...props} app={selectedApp} />;
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 text-center" data-testid="no-game-selected">
      <Icon name="gamepad" className="h-14 w-14 text-slate-600" />
      <h2 className="text-xl font-bold text-white">No Game Selected</h2>
      <p className="max-w-md text-sm text-slate-400">Select a title from the sidebar, explore the catalog, or vote on community pitches in Greenlight.</p>
      <div className="mt-2 flex gap-2">
        <button type="button" onClick={() => setNav(navigation.selectBrowse)} className="rounded-lg bg-primary px-4 py-2 text-sm font-semibold text-white hover:bg-primary-hover">
          Explore Catalog
        </button>
        <button type="button" onClick={() => setNav(navigation.selectGreenlight)} className="rounded-lg border border-border px-4 py-2 text-sm font-semibold text-slate-200 hover:bg-surfaceHover">
          Greenlight Arena
        </button>
      </div>
    </div>
  );
}
