// The title editor's form over the studio's copy of a title. Both save buttons submit it, so
// the browser checks the required fields and the bounty's bounds before anything is sent.
import type { CurrentUser } from '../../frame/api/types';
import { Icon } from '../../frame/ui/Icon';
import type { Builds } from '../builds/useBuilds';
import { PackagedSection } from '../builds/PackagedSection';
import type { Submissions } from '../submissions/useSubmissions';
import { MessageBar } from '../ui/MessageBar';
import { BUTTON, DANGER, PRIMARY } from '../ui/styles';
import { BasicInfoSection } from './BasicInfoSection';
import { BountySection, GreenlightSection } from './BountySection';
import { CollaboratorPanel } from './CollaboratorPanel';
import { DevelopmentSection } from './DevelopmentSection';
import { ListingPanel } from './ListingPanel';
import { mayManagePitches } from './title_rules';
import type { CollaboratorsState } from './useCollaborators';
import type { TitleEditor } from './useTitleEditor';

export interface TitleFormProps {
  isAdmin: boolean;
  currentUser: CurrentUser | null;
  drafting: boolean;
  editor: TitleEditor;
  builds: Builds;
  collaborators: CollaboratorsState;
  submissions: Submissions;
  onClose: () => void;
  onManagePitches: () => void;
}

export function TitleForm({ isAdmin, currentUser, drafting, editor, builds, collaborators, submissions, onClose, onManagePitches }: TitleFormProps) {
  const form = editor.titleForm;
  const { saving } = editor;
  return (
    <form className="min-w-0 flex-1 space-y-4" aria-label="Title editor" onSubmit={(event) => void editor.saveTitle(event)}>
      {editor.saveMessage && <MessageBar message={editor.saveMessage} onDismiss={editor.clearSaveMessage} testId="save-message" />}
      {drafting && (
        <div className="flex flex-wrap items-center gap-3 rounded-xl border border-primary/40 bg-primary/10 p-4" data-testid="drafting-banner">
          <div className="min-w-0 flex-1">
            <h3 className="text-sm font-bold text-white">Drafting New Game</h3>
            <p className="text-xs text-slate-300">Fill in your game configuration and click &quot;Save Game&quot; to register it to your account.</p>
          </div>
          <button type="submit" className={PRIMARY} disabled={saving}>
            {saving && <Icon name="loader" className="h-4 w-4 animate-spin" />}
            {saving ? 'Saving...' : 'Save Game'}
          </button>
        </div>
      )}
      <BasicInfoSection editor={editor} isAdmin={isAdmin} />
      <ListingPanel editor={editor} submissions={submissions} isAdmin={isAdmin} />
      <CollaboratorPanel appId={form.id} state={collaborators} />
      <BountySection editor={editor} />
      <GreenlightSection mayManage={mayManagePitches(form, currentUser, isAdmin)} onManage={onManagePitches} />
      <DevelopmentSection editor={editor} />
      <PackagedSection editor={editor} builds={builds} />
      <div className="flex flex-wrap items-center gap-2 border-t border-border pt-4">
        <button type="button" className={DANGER} onClick={editor.deleteTitle}>
          <Icon name="trash" className="h-3.5 w-3.5" />
          Delete Game
        </button>
        <div className="ml-auto flex items-center gap-2">
          {editor.unsaved && (
            <span data-testid="unsaved-mark" className="flex items-center gap-1 rounded-md border border-amber-500/40 bg-amber-500/10 px-2 py-1 text-xs font-semibold text-amber-300">
              <Icon name="alert" className="h-3.5 w-3.5" />
              Unsaved changes
            </span>
          )}
          <button type="button" className={BUTTON} onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className={PRIMARY} disabled={saving}>
            {saving && <Icon name="loader" className="h-4 w-4 animate-spin" />}
            {saving ? 'Save Game Configuration...' : 'Save Game Configuration'}
          </button>
        </div>
      </div>
    </form>
  );
}
