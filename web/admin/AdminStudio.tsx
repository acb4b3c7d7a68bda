// The studio: one full-screen dialog whose tabs follow the user's role. It holds the state every
// tab shares, so that switching tabs keeps it, and loads each tab's data when it is needed.
import { useEffect, useState } from 'react';
import { ViewBoundary } from '../frame/ui/view_boundary';
import type { CatalogApp } from '../frame/catalog/types';
import type { CurrentUser } from '../frame/api/types';
import { FeedbackTab } from './feedback/FeedbackTab';
import { useFeedbackTab } from './feedback/useFeedbackTab';
import { PitchManager } from './greenlight/PitchManager';
import { LauncherTab } from './launcher/LauncherTab';
import { useLauncherTab } from './launcher/useLauncherTab';
import { useBuilds } from './builds/useBuilds';
import { StudioHeader } from './StudioHeader';
import { countWith, initialTitle, isAdminUser, ownedTitles, pitchManagerInitialId, studioTabs, visibleTitles, type HeaderAction, type StudioTabId } from './studio_rules';
import { SubmissionsTab } from './submissions/SubmissionsTab';
import { useSubmissions } from './submissions/useSubmissions';
import { TeamTab } from './team/TeamTab';
import { useTeamTab } from './team/useTeamTab';
import { ProjectsTab } from './titles/ProjectsTab';
import { useCollaborators } from './titles/useCollaborators';
import { useTitleEditor } from './titles/useTitleEditor';

export interface AdminStudioProps {
  apps: CatalogApp[];
  onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>;
  onDeleteApp: (appId: string) => Promise<void> | void;
  onClose: () => void;
  currentUser: CurrentUser | null;
  initialAppId?: string | null;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function AdminStudio({ apps, onSaveApp, onDeleteApp, onClose, currentUser, initialAppId, onOpenAiAssistant }: AdminStudioProps) {
  const isAdmin = isAdminUser(currentUser);
  const visible = visibleTitles(apps, currentUser);
  const owned = ownedTitles(apps, currentUser);
  const initial = initialTitle(visible, initialAppId);

  const [activeTab, setActiveTab] = useState<StudioTabId>('projects');
  const collaborators = useCollaborators();
  const editor = useTitleEditor({
    initial,
    visible,
    currentUser,
    onSaveApp,
    onDeleteApp,
    loadCollaborators: collaborators.load,
    clearCollaborators: collaborators.clear,
  });
  const builds = useBuilds(editor, onSaveApp, currentUser?.id ?? null);
  const submissions = useSubmissions(isAdmin, editor, onSaveApp);
  // The access matrix has one row per title of the catalogue.
  const team = useTeamTab(apps);
  const feedback = useFeedbackTab();
  const launcher = useLauncherTab();

  const { loadStorageSummary } = builds;
  useEffect(() => {
    void loadStorageSummary();
  }, [loadStorageSummary]);

  // Only an administrator's studio asks for the service-wide lists, here for the badges.
  const { prefetchFeedback } = feedback;
  const { loadQueue } = submissions;
  useEffect(() => {
    if (isAdmin) {
      void prefetchFeedback();
      void loadQueue();
    }
  }, [isAdmin, prefetchFeedback, loadQueue]);
  // The collaborators of the title the editor opened with, once: a catalogue that arrives later
  // (a reload after signing in) changes the studio's first choice but not the editor, which may
  // hold a new draft by then; every later selection loads its own.
  const loadCollaborators = collaborators.load;
  const { selectedIdRef } = editor;
  useEffect(() => {
    const id = selectedIdRef.current;
    if (id) void loadCollaborators(id);
  }, [selectedIdRef, loadCollaborators]);

  const { loadTeam } = team;
  const { loadFeedback } = feedback;
  const { loadReleases } = launcher;
  useEffect(() => {
    if (activeTab === 'team') void loadTeam();
    else if (activeTab === 'launcher') void loadReleases();
    else if (activeTab === 'feedback') void loadFeedback();
    else if (activeTab === 'submissions') void loadQueue();
  }, [activeTab, loadTeam, loadReleases, loadFeedback, loadQueue]);

  const tabs = studioTabs(isAdmin, {
    pendingSubmissions: countWith(submissions.queue, 'submissionStatus', 'pending'),
    openFeedback: countWith(feedback.items, 'status', 'open'),
  });
  // A tab the role does not have is never drawn, whatever set it.
  const shownTab = tabs.some((tab) => tab.id === activeTab) ? activeTab : 'projects';

  const runAction = (action: HeaderAction) => {
    if (action === 'addTitle') editor.startNewTitle();
    else if (action === 'refreshSubmissions') void submissions.loadQueue();
    else if (action === 'addMember') team.openAddMember();
    else if (action === 'refreshFeedback') void feedback.loadFeedback();
    else void launcher.loadReleases();
  };

  const inspect = (appId: string) => {
    const app = apps.find((entry) => entry.id === appId);
    if (!app) return;
    editor.selectTitle(app);
    setActiveTab('projects');
  };

  return (
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/70 p-4">
      <div role="dialog" aria-modal="true" aria-label={isAdmin ? 'Admin Studio Console' : 'Title Studio Console'} className="flex max-h-[92vh] w-full max-w-7xl flex-col overflow-hidden rounded-2xl border border-border bg-surface shadow-2xl">
        <StudioHeader
          isAdmin={isAdmin}
          tabs={tabs}
          activeTab={shownTab}
          onTab={setActiveTab}
          onAction={runAction}
          busy={{ refreshSubmissions: submissions.queueLoading, refreshFeedback: feedback.loading, refreshReleases: launcher.loading }}
          onClose={onClose}
        />
        <div className="min-h-0 flex-1 overflow-y-auto p-6">
          {/* A tab that fails shows its notice in its place; the header and the other tabs go on working. */}
          <ViewBoundary key={shownTab} name={tabs.find((tab) => tab.id === shownTab)?.label ?? 'This tab'}>
            {shownTab === 'projects' && (
              <ProjectsTab
                isAdmin={isAdmin}
                currentUser={currentUser}
                visible={visible}
                editor={editor}
                builds={builds}
                collaborators={collaborators}
                submissions={submissions}
                onClose={onClose}
                onManagePitches={() => setActiveTab('greenlight')}
                onOpenAiAssistant={onOpenAiAssistant}
              />
            )}
            {shownTab === 'submissions' && isAdmin && <SubmissionsTab submissions={submissions} onInspect={inspect} />}
            {shownTab === 'greenlight' && <PitchManager apps={owned} initialAppId={pitchManagerInitialId(editor.selectedTitle, owned)} onOpenAiAssistant={onOpenAiAssistant} />}
            {shownTab === 'team' && <TeamTab team={team} apps={apps} currentUser={currentUser} />}
            {shownTab === 'feedback' && <FeedbackTab feedback={feedback} apps={apps} team={team} />}
            {shownTab === 'launcher' && <LauncherTab launcher={launcher} />}
          </ViewBoundary>
        </div>
      </div>
    </div>
  );
}
