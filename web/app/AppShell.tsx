// The page's root: the signed-in account, the catalogue, navigation, persona, settings and the
// UI scale, composed with the main view, the dialogs, the tour and the version check.
import { useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { apiClient } from '../frame/api/client';
import { SESSION_ENDED_TEXT } from '../frame/api/failures';
import type { CurrentUser } from '../frame/api/types';
import type { CatalogApp } from '../frame/catalog/types';
import { RunningGames, useRunningTitles } from '../frame/install/running_games';
import type { AppLocalState } from '../frame/native/types';
import { useShellPresence } from '../frame/presence/useShellPresence';
import { Sidebar } from '../frame/sidebar/Sidebar';
import { sessionEnd } from '../frame/session/session_end';
import { pageStorage } from '../frame/storage/page_storage';
import { StorageNotice } from '../frame/storage/StorageNotice';
import { usePackageState } from '../frame/title/usePackageState';
import * as navigation from '../frame/shell/navigation';
import { storePersona, storedPersona, type PersonaMode } from '../frame/shell/persona';
import { isDevPrivileged } from '../frame/shell/shell_settings';
import { serviceNeededText, serviceViewOf, stalledNoticeText, unreadableCatalogText } from '../frame/shell/offline';
import { preloadWhenIdle } from '../frame/ui/lazy_component';
import { voiceControl } from '../frame/voice/voice_control';
import { DialogLayer } from './DialogLayer';
import { AssistantPanel, DeveloperHub, MatchBeaconToast, RewardNotice, TourOverlay } from './lazy_parts';
import type { ShellParts } from './shell_parts';
import { ServiceNeeded, ServiceNotice } from './ServiceNotice';
import { useAccountCheck } from './useAccountCheck';
import { useCatalogEdits } from './useCatalogEdits';
import { useDialogs } from './useDialogs';
import { CATALOG_STALL_MS, useShellData, type FirstShellLoad } from './useShellData';
import { useTour } from './useTour';
import { useUiScaleKeys } from './useUiScaleKeys';
import { useVersionCheck, type FirstVersion } from './useVersionCheck';
import { ViewRouter } from './ViewRouter';

export function AppShell({ first, firstVersion }: { first?: FirstShellLoad; firstVersion?: FirstVersion } = {}) {
  const [currentUser, setCurrentUser] = useState<CurrentUser | null>(() => apiClient.getCurrentUser());
  const [nav, setNav] = useState(() => {
    const start = navigation.initialNav(storedPersona(pageStorage));
    return first?.data?.apps ? navigation.withSelectionIn(start, first.data.apps) : start;
  });
  const [isAiAssistantOpen, setAiAssistantOpen] = useState(false);
  const [initialPrompt, setInitialPrompt] = useState<string | null>(null);
  const dialogs = useDialogs(currentUser !== null);
  const { openDialog, closeDialog, closeAccountDialogs, setLoginNotice } = dialogs;
  // Between the end of an account's session and the sign-in or sign-out that follows it, the
  // page shows nobody's views: what mounted now would still reach the web API with the old token.
  const [ended, setEnded] = useState(false);
  const shownUser = ended ? null : currentUser;
  // The games this page started and that have not exited yet.
  const [runningGames] = useState(() => new RunningGames());
  const runningTitles = useRunningTitles(runningGames);

  const userRef = useRef(currentUser);
  userRef.current = currentUser;

  const onCatalogLoaded = useCallback((list: CatalogApp[]) => setNav((current) => navigation.withSelectionIn(current, list)), []);

  const { apps, libraryFirst, setApps, settings, setSettings, settingsStored, appStates, loading, catalogStalled, catalogFailure, loadShellData, forgetAccount, onUpdateAppState, onSaveSettings } =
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
  const version = useVersionCheck(firstVersion);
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
        closeAccountDialogs();
        setAiAssistantOpen(false);
        setInitialPrompt(null);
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
  }, [forgetAccount, openDialog, clearOffline, closeAccountDialogs]);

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
  // A long catalogue's first screen marks the title its whole list will select (the first one,
  // when none is selected yet).
  const librarySelection = libraryFirst && nav.selectedAppId === null ? navigation.withSelectionIn(nav, libraryFirst.rows).selectedAppId : nav.selectedAppId;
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

  // Voice is a chunk of its own; it is in before anyone is likely to join a channel.
  useEffect(() => {
    if (loading) return;
    return preloadWhenIdle([{ preload: () => voiceControl.load().then(() => undefined) }]);
  }, [loading]);

  const onSelectApp = useCallback((id: string) => setNav((current) => navigation.selectApp(current, id)), []);
  const onTogglePersonaMode = useCallback((persona: PersonaMode) => {
    storePersona(pageStorage, persona, userRef.current?.id ?? null);
    setNav((current) => navigation.togglePersona(current, persona));
  }, []);
  const onNavigateView = useCallback((view: string) => setNav((current) => navigation.navigateView(current, view) ?? current), []);

  // A new sign-in starts on the shell's default view, never on the previous account's.
  const signIn = useCallback((user: CurrentUser) => {
    setCurrentUser(user);
    setNav(navigation.afterSignIn(appsRef.current, storedPersona(pageStorage, user.id)));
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
    [closeDialog, clearOffline, setLoginNotice, signIn],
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

  const { onToggleFollow, onSaveApp, onDeleteApp } = useCatalogEdits(apps, setApps, loadShellData);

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

  // The title the main area shows: none while another view (or the loader) fills it. The
  // assistant names and works with this one, so it never speaks of a title left behind.
  const shownTitle = loading || ended || nav.isDMsActive || nav.isBrowseActive || nav.isGreenlightActive ? null : selectedApp;
  const persona = nav.personaMode;

  // Shown while an account is signed in and the web API cannot be reached.
  // Also while the catalogue shown is this machine's copy because the service is slow to answer.
  const outageNotice = shownUser ? (account.notice ?? (catalogStalled ? stalledNoticeText(CATALOG_STALL_MS) : null)) : null;
  // Also while the catalogue shown is this machine's copy because its reply could not be read
  // (which says nothing about the other views' service).
  const offlineNotice = outageNotice ?? (shownUser && catalogFailure ? unreadableCatalogText(catalogFailure) : null);
  const neededView = outageNotice && !loading ? serviceViewOf(nav, selectedApp !== null) : null;

  const accountKey = shownUser?.id ?? (ended ? 'ended' : 'signed-out');
  const parts: ShellParts = {
    nav,
    setNav,
    currentUser: shownUser,
    accountKey,
    apps,
    appStates,
    settings,
    presence,
    runningGames,
    selectedApp,
    selectedState,
    packageState,
    dialogs,
    version,
    onSelectApp,
    onToggleFollow,
    onOpenAiAssistant,
    onUpdateAppState,
    onSaveSettings,
    onUpdateUser,
    onRewardReceived,
  };

  return (
    <div className="relative flex h-screen w-screen overflow-hidden bg-background text-slate-100">
      <Sidebar
        apps={apps}
        first={libraryFirst}
        selectedAppId={librarySelection}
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
        onOpenSettings={(tab) => dialogs.openSettings(navigation.settingsTabFor(tab))}
        onOpenAdmin={() => openDialog('admin')}
        onOpenLogin={() => openDialog('login')}
        onOpenChangePassword={() => openDialog('changePassword')}
        onOpenFeedback={() => dialogs.openFeedback(nav.selectedAppId)}
        onOpenProfile={() => openDialog('profile')}
        availableUpdate={version.availableUpdate}
        onOpenUpdate={() => openDialog('update')}
        currentVersion={version.currentVersion}
        isAiAssistantOpen={isAiAssistantOpen}
        onToggleAiAssistant={() => setAiAssistantOpen((value) => !value)}
        onOpenTours={tour.openTours}
      />
      <main className="min-w-0 flex-1 overflow-y-auto">
        <StorageNotice />
        {offlineNotice && (
          <div className="sticky top-0 z-10">
            <ServiceNotice text={offlineNotice} retrying={account.retrying} onRetry={onRetryService} />
            {neededView && <ServiceNeeded text={serviceNeededText(neededView)} />}
          </div>
        )}
        <ViewRouter key={accountKey} {...parts} waiting={loading || ended} />
      </main>

      <DialogLayer {...parts} signedIn={currentUser !== null} userRef={userRef} onLoginSuccess={onLoginSuccess} onSaveApp={onSaveApp} onDeleteApp={onDeleteApp} />
      {presence.reward && <RewardNotice notice={presence.reward} />}
      {isAiAssistantOpen && (
        <AssistantPanel
          key={accountKey}
          isOpen
          onClose={() => setAiAssistantOpen(false)}
          onOpenSettings={(tab) => dialogs.openSettings(tab ?? 'ai_assistant')}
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
