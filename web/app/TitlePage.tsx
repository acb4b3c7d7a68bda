// The selected title's page: its header with the player's action, and the tab's body below.
import { useCallback } from 'react';
import type { CatalogApp } from '../frame/catalog/types';
import * as navigation from '../frame/shell/navigation';
import { TitleHeader } from '../frame/title/TitleHeader';
import { TitleOverview } from '../frame/title/TitleOverview';
import { ViewBoundary } from '../frame/ui/view_boundary';
import { CommunityChat, DeveloperHub } from './lazy_parts';
import { titleAction } from './title_action';
import type { ShellParts } from './shell_parts';

export function TitlePage(props: ShellParts & { app: CatalogApp }) {
  const { app, nav, setNav, currentUser, settings, selectedState, packageState, presence, onOpenAiAssistant, onUpdateAppState } = props;
  const onOpenDM = useCallback((userId: string) => setNav((current) => navigation.openDM(current, userId)), [setNav]);
  const tab = nav.activeTab;
  const persona = nav.personaMode;
  const shown = navigation.titleBody(tab, persona);
  let body;
  if (shown === 'hub') {
    body = (
      <DeveloperHub
        key={app.id}
        app={app}
        settings={settings}
        appState={selectedState}
        onUpdateAppState={onUpdateAppState}
        onUpdateSettings={props.onSaveSettings}
        currentUser={currentUser}
        onSetActivity={presence.onSetActivity}
        initialHubTab={nav.hubTab}
        onOpenAiAssistant={onOpenAiAssistant}
      />
    );
  } else if (shown === 'chat') {
    body = <CommunityChat key={app.id} app={app} currentUser={currentUser} onOpenDM={onOpenDM} onUpdateCurrentUser={props.onUpdateUser} onOpenAiAssistant={onOpenAiAssistant} />;
  } else {
    body = (
      <ViewBoundary key={app.id} name={app.name || 'This title'}>
        <TitleOverview
          app={app}
          settings={settings}
          appState={selectedState}
          onUpdateAppState={onUpdateAppState}
          onSetActivity={presence.onSetActivity}
          currentUser={currentUser}
          personaMode={persona}
          subTab={shown}
          onNavigateToSpecs={() => setNav((current) => ({ ...current, activeTab: 'specs' }))}
          packageState={packageState}
          onOpenAiAssistant={onOpenAiAssistant}
        />
      </ViewBoundary>
    );
  }
  return (
    <div className={tab === 'chat' ? 'flex h-full flex-col' : ''} data-testid="title-page" data-app-id={app.id}>
      <TitleHeader
        app={app}
        activeTab={tab}
        onTabChange={(next) => setNav((current) => ({ ...current, activeTab: next }))}
        userAccessLevel={currentUser?.globalRole === 'admin' ? 'admin' : app.userAccessLevel || 'playtester'}
        onOpenFeedback={() => props.dialogs.openFeedback(app.id)}
        onToggleFollow={props.onToggleFollow}
        personaMode={persona}
        primaryAction={titleAction(packageState, app.id)}
      />
      <div className={tab === 'chat' ? 'min-h-0 flex-1' : 'p-6'}>{body}</div>
    </div>
  );
}
