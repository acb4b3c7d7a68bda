// The page's root: the signed-in account, the catalogue, navigation, persona, settings, the UI
// scale, the launcher's version and update offer, and every dialog.
import { Fragment, useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { apiClient } from '../frame/api/client';
import { SavedLocallyFailure, SESSION_ENDED_TEXT } from '../frame/api/failures';
import type { CurrentUser } from '../frame/api/types';
import type { CatalogApp } from '../frame/catalog/types';
import { RunningGames, useRunningTitles } from '../frame/install/running_games';
import type { AppLocalState } from '../frame/native/types';
import { useShellPresence } from '../frame/presence/useShellPresence';
import { Sidebar } from '../frame/sidebar/Sidebar';
import { sessionEnd } from '../frame/session/session_end';
import { pageStorage } from '../frame/storage/page_storage';
import { TitleHeader } from '../frame/title/TitleHeader';
import { TitleOverview } from '../frame/title/TitleOverview';
import { usePackageState } from '../frame/title/usePackageState';
import * as navigation from '../frame/shell/navigation';
import { storePersona, storedPersona, type PersonaMode } from '../frame/shell/persona';
import { isDevPrivileged, memberRoleFor } from '../frame/shell/shell_settings';
import { serviceNeededText, serviceViewOf, stalledNoticeText } from '../frame/shell/offline';
import { Icon } from '../frame/ui/Icon';
import { OverlayPlacement } from '../frame/ui/overlay_position';
import { preloadWhenIdle } from '../frame/ui/lazy_component';
import { ViewBoundary } from '../frame/ui/view_boundary';
import {
  AdminStudio,
  AssistantPanel,
  BrowseCatalog,
  ChangePasswordModal,
  CommunityChat,
  DeveloperHub,
  DirectMessages,
  FeedbackModal,
  GreenlightArena,
  LoginModal,
  MatchBeaconToast,
  ProfileModal,
  RewardNotice,
  SettingsModal,
  TourOverlay,
  UpdateModal,
} from './lazy_parts';
import { ServiceNeeded, ServiceNotice } from './ServiceNotice';
import { useAccountCheck } from './useAccountCheck';
import { CATALOG_STALL_MS, useShellData, type FirstShellLoad } from './useShellData';
import { useTour } from './useTour';
import { useUiScaleKeys } from './useUiScaleKeys';
import { useVersionCheck, type FirstVersion } from './useVersionCheck';
import { titleAction } from './title_action';

type Dialog = 'settings' | 'admin' | 'login' | 'changePassword' | 'update' | 'feedback' | 'profile';

export function AppShell({ first, firstVersion }: { first?: FirstShellLoad; firstVersion?: FirstVersion } = {}) {
  const [currentUser, setCurrentUser] = useState<CurrentUser | null>(() => apiClient.getCurrentUser());
  const [nav, setNav] = useState(() => {
    const start = navigation.initialNav(storedPersona(pageStorage));
    return first?.data?.apps ? navigation.withSelectionIn(start, first.data.apps) : start;
  });
  const [isAiAssistantOpen, setAiAssistantOpen] = useState(false);
  const [initialPrompt, setInitialPrompt] = useState<string | null>(null);
  // Signed out, the first frame shows the sign-in dialog.
  const [open, setOpen] = useState<Record<Dialog, boolean>>(() => ({ settings: false, admin: false, login: !currentUser, changePassword: false, update: false, feedback: false, profile: false }));
  // Whatever the opener asked for; the settings dialog normalises it.
  const [settingsTab, setSettingsTab] = useState<unknown>('account');
  const [feedbackAppId, setFeedbackAppId] = useState<string | null>(null);
  // Why the sign-in dialog opened, when the page must say it (a session the web API ended).
  const [loginNotice, setLoginNotice] = useState<string | null>(null);
  // Between the end of an account's session and the sign-in or sign-out that follows it, the
  // page shows nobody's views: what mounted now would still reach the web API with the old token.
  const [ended, setEnded] = useState(false);
  const shownUser = ended ? null : currentUser;
  // The games this page started and that have not exited yet.
  const [runningGames] = useState(() => new RunningGames());
  const runningTitles = useRunningTitles(runningGames);

  const userRef = useRef(currentUser);
  userRef.current = currentUser;

  const openDialog = useCallback((dialog: Dialog) => setOpen((current) => (current[dialog] ? current : { ...current, [dialog]: true })), []);
  const closeDialog = useCallback((dialog: Dialog) => setOpen((current) => ({ ...current, [dialog]: false })), []);

  const onCatalogLoaded = useCallback((list: CatalogApp[]) => setNav((current) => navigation.withSelectionIn(current, list)), []);

  const { apps, setApps, settings, setSettings, settingsStored, appStates, loading, catalogStalled, loadShellData, forgetAccount, onUpdateAppState, onSaveSettings } =
    useShellData(userRef, onCatalogLoaded, first);
  useUiScaleKeys(settings, setSettings, settingsStored);
  const appsRef = useRef(apps);
  appsRef.current = apps;

  // The sign-in gate: a refusal opens the sign-in dialog; a web API out of reach keeps the
  // stored account signed in, with a notice.
  const account = useAccountCheck({
    onAccount: setCurrentUser,
    onRefused: () => {
      setCurrentUser(null);
      openDialog('login');
    },
  });
  const checkAccount = account.check;
  const clearOffline = account.clear;

  // Start-up: the version check and the sign-in gate.
  const { currentVersion, availableUpdate, runUpdateCheck } = useVersionCheck(firstVersion);
  useEffect(() => {
    const stored = apiClient.getCurrentUser();
    if (stored) void checkAccount(stored);
    else openDialog('login');
  }, [openDialog, checkAccount]);

  useEffect(() => {
    if (ended) return;
    void loadShellData();
    // Reloads when the account or its global role changes, and after a session's end.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentUser?.id, currentUser?.globalRole, ended]);

  // The shell's part of a session's end, at once (before the token goes): the previous
  // account's views, dialogs, assistant and catalogue leave the page, and with them every
  // poller they ran. A sign-out then leaves the page signed out with the sign-in dialog open.
  useEffect(() => {
    const stopStep = sessionEnd.onSessionEnd(() =>
      flushSync(() => {
        setEnded(true);
        setOpen((current) => ({ ...current, settings: false, admin: false, changePassword: false, feedback: false, profile: false }));
        setAiAssistantOpen(false);
        setInitialPrompt(null);
        setFeedbackAppId(null);
        setNav((current) => ({ ...current, targetRecipientId: null }));
        forgetAccount();
      }),
    );
    const stopSignedOut = sessionEnd.onSignedOut((reason) => {
      setCurrentUser(null);
      setEnded(false);
      clearOffline();
      setLoginNotice(reason === 'session-refused' ? SESSION_ENDED_TEXT : null);
      openDialog('login');
    });
    return () => {
      stopStep();
      stopSignedOut();
    };
  }, [forgetAccount, openDialog, clearOffline]);

  useEffect(() => {
    if (nav.selectedAppId && currentUser) setNav((current) => navigation.reconcileTab(current));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [nav.personaMode, nav.selectedAppId, currentUser?.id]);

  const selectAppId = useCallback((appId: string) => setNav((current) => ({ ...current, selectedAppId: appId })), []);
  // A title opened from the assistant or from a joined match keeps the tab shown.
  const openTitle = useCallback((id: string) => setNav((current) => navigation.selectApp(current, id, true)), []);

  const presence = useShellPresence({
    currentUser: shownUser,
    setCurrentUser,
    apps,
    settings,
    isDMsActive: nav.isDMsActive,
    targetRecipientId: nav.targetRecipientId,
    selectAppId,
    openTitle,
    runningGames,
  });

  const selectedApp = apps.find((app) => app.id === nav.selectedAppId) ?? null;
  const selectedState: AppLocalState = (nav.selectedAppId && appStates[nav.selectedAppId]) || { appId: nav.selectedAppId ?? '' };
  const packageState = usePackageState({ app: selectedApp, settings, appState: selectedState, onUpdateAppState, currentUser: shownUser, onSetActivity: presence.onSetActivity, runningGames });
  const devPrivileged = isDevPrivileged(shownUser, apps);

  // A developer in the player persona is a click away from the hub, the largest part of the
  // page: it loads once the page has nothing else to do.
  const hubShown = nav.personaMode === 'developer' && nav.activeTab === 'developer';
  useEffect(() => {
    if (loading || !devPrivileged || hubShown) return;
    return preloadWhenIdle([DeveloperHub]);
  }, [loading, devPrivileged, hubShown]);

  const onSelectApp = useCallback((id: string) => setNav((current) => navigation.selectApp(current, id)), []);
  const onTogglePersonaMode = useCallback((persona: PersonaMode) => {
    storePersona(pageStorage, persona);
    setNav((current) => navigation.togglePersona(current, persona));
  }, []);
  const onNavigateView = useCallback((view: string) => setNav((current) => navigation.navigateView(current, view) ?? current), []);

  // A new sign-in starts on the shell's default view, never on the previous account's.
  const signIn = useCallback((user: CurrentUser) => {
    setCurrentUser(user);
    setNav((current) => navigation.afterSignIn(current, appsRef.current));
    apiClient.setCurrentUser(user);
  }, []);
  // None signs out through the page's one routine (frame/session), which ends everything of the
  // account before its token goes.
  const onSwitchUser = useCallback((user: CurrentUser | null) => (user ? signIn(user) : void sessionEnd.signOut()), [signIn]);

  const onLoginSuccess = useCallback(
    (user: CurrentUser) => {
      setEnded(false);
      setLoginNotice(null);
      clearOffline();
      signIn(user);
      closeDialog('login');
    },
    [closeDialog, clearOffline, signIn],
  );

  // A changed record of the account signed in now; one of an account that has been left
  // (a profile save answering after a switch) changes nothing.
  const onUpdateUser = useCallback((user: CurrentUser) => setCurrentUser((current) => (current && current.id === user.id ? user : current)), []);
  // A reward answers for the account that earned it: once another is signed in, it changes
  // nothing (a vote cast before a switch may answer after it).
  const rewardedId = shownUser?.id ?? null;
  const onRewardReceived = useCallback(
    (_bucks: number, newBalance: number) => setCurrentUser((user) => (user && user.id === rewardedId ? { ...user, tovrenBucks: newBalance } : user)),
    [rewardedId],
  );

  const onToggleFollow = useCallback(
    (appId: string) => {
      const app = apps.find((entry) => entry.id === appId);
      if (!app) return;
      const follow = !app.isFollowed;
      setApps((list) => list.map((entry) => (entry.id === appId ? { ...entry, isFollowed: follow } : entry)));
      (follow ? apiClient.followApp(appId) : apiClient.unfollowApp(appId)).catch((error: unknown) => console.error('Failed to sync follow state:', error));
    },
    [apps, setApps],
  );

  // A save the web API did not confirm fails to the caller; one kept on this machine only
  // still reloads, so that the catalogue shows the local copy while the service is away.
  const onSaveApp = useCallback(
    async (app: CatalogApp, previousId?: string | null) => {
      try {
        await apiClient.saveApp(app, previousId);
      } catch (failure) {
        if (failure instanceof SavedLocallyFailure) await loadShellData();
        throw failure;
      }
      await loadShellData();
    },
    [loadShellData],
  );
  // The reload starts once the web API has deleted the title; a failure reaches the caller.
  const onDeleteApp = useCallback(
    (appId: string) =>
      apiClient.deleteApp(appId).then(() => {
        void loadShellData();
      }),
    [loadShellData],
  );

  const onRetryService = useCallback(() => {
    void account.retry().then((outcome) => {
      if (outcome === 'account') void loadShellData();
    });
  }, [account, loadShellData]);

  const onOpenAiAssistant = useCallback((prompt?: string) => {
    setAiAssistantOpen(true);
    if (prompt) setInitialPrompt(prompt);
  }, []);
  const onClearInitialPrompt = useCallback(() => setInitialPrompt(null), []);

  const tour = useTour(apps, setNav);

  const onClearTargetRecipient = useCallback(() => setNav((current) => ({ ...current, targetRecipientId: null })), []);
  const onOpenDM = useCallback((userId: string) => setNav((current) => navigation.openDM(current, userId)), []);

  // The title the main area shows: none while another view (or the loader) fills it. The
  // assistant names and works with this one, so it never speaks of a title left behind.
  const shownTitle = loading || ended || nav.isDMsActive || nav.isBrowseActive || nav.isGreenlightActive ? null : selectedApp;
  const userAccessLevel = shownUser?.globalRole === 'admin' ? 'admin' : selectedApp?.userAccessLevel || 'playtester';
  const persona = nav.personaMode;

  // Shown while an account is signed in and the web API cannot be reached.
  // Also while the catalogue shown is this machine's copy because the service is slow to answer.
  const offlineNotice = shownUser ? (account.notice ?? (catalogStalled ? stalledNoticeText(CATALOG_STALL_MS) : null)) : null;
  const neededView = offlineNotice && !loading ? serviceViewOf(nav, selectedApp !== null) : null;

  // Every view is the account's own: another account (or none) gets new ones.
  const accountKey = shownUser?.id ?? (ended ? 'ended' : 'signed-out');

  function mainArea() {
    if (loading || ended) {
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
          currentUser={shownUser}
          targetRecipientId={nav.targetRecipientId}
          onClearTargetRecipient={onClearTargetRecipient}
          apps={apps}
          appStates={appStates}
          onSelectApp={onSelectApp}
          onSetActivity={presence.onSetActivity}
          settings={settings}
          currentActivity={presence.currentActivity}
          onOpenAiAssistant={onOpenAiAssistant}
          runningGames={runningGames}
        />
      );
    }
    if (nav.isBrowseActive) {
      return (
        <BrowseCatalog
          apps={apps}
          onSelectApp={onSelectApp}
          onToggleFollow={onToggleFollow}
          currentUser={shownUser}
          onOpenGreenlight={() => setNav(navigation.selectGreenlight)}
          onOpenAdmin={() => openDialog('admin')}
          onOpenAiAssistant={onOpenAiAssistant}
        />
      );
    }
    if (nav.isGreenlightActive) {
      return (
        <GreenlightArena apps={apps} currentUser={shownUser} onSelectApp={onSelectApp} onOpenLogin={() => openDialog('login')} onOpenAdmin={() => openDialog('admin')} onRewardReceived={onRewardReceived} />
      );
    }
    if (selectedApp) {
      const tab = nav.activeTab;
      const shown = navigation.titleBody(tab, persona);
      let body;
      if (shown === 'hub') {
        body = (
          <DeveloperHub
            key={selectedApp.id}
            app={selectedApp}
            settings={settings}
            appState={selectedState}
            onUpdateAppState={onUpdateAppState}
            onUpdateSettings={onSaveSettings}
            currentUser={shownUser}
            onSetActivity={presence.onSetActivity}
            initialHubTab={nav.hubTab}
            onOpenAiAssistant={onOpenAiAssistant}
          />
        );
      } else if (shown === 'chat') {
        body = <CommunityChat key={selectedApp.id} app={selectedApp} currentUser={shownUser} onOpenDM={onOpenDM} onUpdateCurrentUser={onUpdateUser} onOpenAiAssistant={onOpenAiAssistant} />;
      } else {
        body = (
          <ViewBoundary key={selectedApp.id} name={selectedApp.name || 'This title'}>
            <TitleOverview
              app={selectedApp}
              settings={settings}
              appState={selectedState}
              onUpdateAppState={onUpdateAppState}
              onSetActivity={presence.onSetActivity}
              currentUser={shownUser}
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
        <div className={tab === 'chat' ? 'flex h-full flex-col' : ''} data-testid="title-page" data-app-id={selectedApp.id}>
          <TitleHeader
            app={selectedApp}
            activeTab={tab}
            onTabChange={(next) => setNav((current) => ({ ...current, activeTab: next }))}
            userAccessLevel={userAccessLevel}
            onOpenFeedback={() => {
              setFeedbackAppId(selectedApp.id);
              openDialog('feedback');
            }}
            onToggleFollow={onToggleFollow}
            personaMode={persona}
            primaryAction={titleAction(packageState, selectedApp.id)}
          />
          <div className={tab === 'chat' ? 'min-h-0 flex-1' : 'p-6'}>{body}</div>
        </div>
      );
    }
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

  return (
    <div className="relative flex h-screen w-screen overflow-hidden bg-background text-slate-100">
      <Sidebar
        apps={apps}
        selectedAppId={nav.selectedAppId}
        runningAppIds={runningTitles}
        onSelectApp={onSelectApp}
        onToggleFollow={onToggleFollow}
        isBrowseActive={nav.isBrowseActive}
        onSelectBrowse={() => setNav(navigation.selectBrowse)}
        isGreenlightActive={nav.isGreenlightActive}
        onSelectGreenlight={() => setNav(navigation.selectGreenlight)}
        personaMode={persona}
        onTogglePersonaMode={onTogglePersonaMode}
        isDMsActive={nav.isDMsActive}
        onSelectDMs={() => setNav(navigation.selectDMs)}
        unreadDMsCount={presence.unreadDMsCount}
        currentUser={shownUser}
        onSwitchUser={onSwitchUser}
        onOpenSettings={(tab) => {
          setSettingsTab(navigation.settingsTabFor(tab));
          openDialog('settings');
        }}
        onOpenAdmin={() => openDialog('admin')}
        onOpenLogin={() => openDialog('login')}
        onOpenChangePassword={() => openDialog('changePassword')}
        onOpenFeedback={() => {
          setFeedbackAppId(nav.selectedAppId);
          openDialog('feedback');
        }}
        onOpenProfile={() => openDialog('profile')}
        availableUpdate={availableUpdate}
        onOpenUpdate={() => openDialog('update')}
        currentVersion={currentVersion}
        isAiAssistantOpen={isAiAssistantOpen}
        onToggleAiAssistant={() => setAiAssistantOpen((value) => !value)}
        onOpenTours={tour.openTours}
      />
      <main className="min-w-0 flex-1 overflow-y-auto">
        {offlineNotice && (
          <div className="sticky top-0 z-10">
            <ServiceNotice text={offlineNotice} retrying={account.retrying} onRetry={onRetryService} />
            {neededView && <ServiceNeeded text={serviceNeededText(neededView)} />}
          </div>
        )}
        <Fragment key={accountKey}>{mainArea()}</Fragment>
      </main>

      {/* The dialogs on a Backdrop of their own, laid over the shell's box (see overlay_position). */}
      <OverlayPlacement inShellBox>
        {open.settings && (
          <SettingsModal
            settings={settings}
            initialTab={settingsTab}
            onSaveSettings={onSaveSettings}
            onClose={() => closeDialog('settings')}
            onOpenChangePassword={() => openDialog('changePassword')}
            currentVersion={currentVersion}
            availableUpdate={availableUpdate}
            onOpenUpdate={() => openDialog('update')}
            onCheckUpdate={() => runUpdateCheck()}
            currentUser={shownUser}
            onUpdateUser={onUpdateUser}
          />
        )}
        {open.login && (
          <LoginModal
            notice={loginNotice}
            allowClose={currentUser !== null}
            onLoginSuccess={onLoginSuccess}
            onClose={() => {
              if (userRef.current) closeDialog('login');
            }}
          />
        )}
        {open.changePassword && <ChangePasswordModal currentUser={shownUser} onClose={() => closeDialog('changePassword')} />}
        {open.feedback && <FeedbackModal isOpen onClose={() => closeDialog('feedback')} apps={apps} defaultAppId={feedbackAppId} currentUser={shownUser} />}
        {open.profile && shownUser && (
          <ProfileModal
            isOpen
            onClose={() => closeDialog('profile')}
            member={{ id: shownUser.id, displayName: shownUser.displayName, role: memberRoleFor(shownUser), avatarUrl: shownUser.avatarUrl }}
            currentUser={shownUser}
            onUpdateCurrentUser={onUpdateUser}
          />
        )}
        <UpdateModal isOpen={open.update} onClose={() => closeDialog('update')} currentVersion={currentVersion} release={availableUpdate} />
      </OverlayPlacement>
      {open.admin && (
        <AdminStudio key={accountKey} apps={apps} onSaveApp={onSaveApp} onDeleteApp={onDeleteApp} onClose={() => closeDialog('admin')} currentUser={shownUser} initialAppId={nav.selectedAppId} onOpenAiAssistant={onOpenAiAssistant} />
      )}
      {presence.reward && <RewardNotice notice={presence.reward} />}
      {isAiAssistantOpen && (
        <AssistantPanel
          key={accountKey}
          isOpen
          onClose={() => setAiAssistantOpen(false)}
          onOpenSettings={(tab) => {
            setSettingsTab(tab ?? 'ai_assistant');
            openDialog('settings');
          }}
          selectedApp={shownTitle}
          currentUser={shownUser}
          personaMode={persona}
          initialPrompt={initialPrompt}
          onClearInitialPrompt={onClearInitialPrompt}
          apps={apps}
          settings={settings}
          appStates={appStates}
          onSelectApp={openTitle}
          onNavigateView={onNavigateView}
          onSetActivity={presence.onSetActivity}
        />
      )}
      {presence.activeBeacon && <MatchBeaconToast beacon={presence.activeBeacon} onJoin={(beacon) => void presence.joinMatchBeacon(beacon)} onDismiss={presence.dismissBeacon} />}
      <TourOverlay
        isOpen={tour.open}
        activeTrack={tour.track}
        stepIndex={tour.index}
        isDevPrivileged={devPrivileged}
        onStartTrack={tour.onStartTrack}
        onChangeStep={tour.onChangeTourStep}
        onClose={tour.onCloseTour}
      />
    </div>
  );
}
