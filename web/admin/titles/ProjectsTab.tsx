// The projects tab: the titles the user may administer beside the editor of one of them, and
// the dialogs the editor opens. The dialogs stay outside the form: each has its own.
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import { UploadDialog } from '../builds/UploadDialog';
import type { Builds } from '../builds/useBuilds';
import { SubmitPublicDialog } from '../submissions/SubmitPublicDialog';
import type { Submissions } from '../submissions/useSubmissions';
import { StoreListingModal } from './store_listing/StoreListingModal';
import { TitleForm } from './TitleForm';
import { TitleList } from './TitleList';
import { isDrafting } from './title_rules';
import type { CollaboratorsState } from './useCollaborators';
import type { TitleEditor } from './useTitleEditor';

export interface ProjectsTabProps {
  isAdmin: boolean;
  currentUser: CurrentUser | null;
  visible: CatalogApp[];
  editor: TitleEditor;
  builds: Builds;
  collaborators: CollaboratorsState;
  submissions: Submissions;
  onClose: () => void;
  onManagePitches: () => void;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function ProjectsTab(props: ProjectsTabProps) {
  const { editor, builds, submissions, visible, onOpenAiAssistant } = props;
  const form = editor.titleForm;
  return (
    <div className="flex gap-6">
      <TitleList titles={visible} isAdmin={props.isAdmin} activeId={form.id} onSelect={editor.selectTitle} onCreate={editor.startNewTitle} />
      <TitleForm
        isAdmin={props.isAdmin}
        currentUser={props.currentUser}
        drafting={isDrafting(form, editor.selectedTitle, visible)}
        editor={editor}
        builds={builds}
        collaborators={props.collaborators}
        submissions={submissions}
        onClose={props.onClose}
        onManagePitches={props.onManagePitches}
      />
      {builds.dialogOpen && <UploadDialog builds={builds} titleName={form.name} />}
      {submissions.dialog.open && <SubmitPublicDialog submissions={submissions} />}
      {editor.storeListingOpen && (
        <StoreListingModal
          isOpen
          onClose={() => editor.setStoreListingOpen(false)}
          appName={form.name || 'My Game'}
          currentTagline={form.tagline}
          currentDescription={form.description}
          currentTags={form.tags}
          engine={form.developmentConfig?.engine}
          bountyAmount={form.matchmakingBounty}
          onApplyStoreListing={({ tagline, description, tags }) => editor.updateForm({ tagline, description, tags })}
          onOpenAiAssistant={onOpenAiAssistant}
        />
      )}
    </div>
  );
}
