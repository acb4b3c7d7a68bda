// "Public Catalog Listing & Review": where the title's public listing stands and what can be
// done about it from here.
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import type { Submissions } from '../submissions/useSubmissions';
import { BADGE, BUTTON, DANGER, PRIMARY, SECTION, SECTION_TITLE } from '../ui/styles';
import { listingBadge, listingState, type ListingBadge } from './title_rules';
import type { TitleEditor } from './useTitleEditor';

const BADGE_COLOURS: Record<ListingBadge, string> = {
  'Publicly Listed': 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300',
  'Pending Public Review': 'border-amber-500/40 bg-amber-500/10 text-amber-300',
  'Submission Not Approved': 'border-rose-500/40 bg-rose-500/10 text-rose-300',
  'Private Title (Invite-Only)': 'border-slate-600 bg-slate-800 text-slate-300',
};

export function ListingPanel({ editor, submissions, isAdmin }: { editor: TitleEditor; submissions: Submissions; isAdmin: boolean }) {
  const form = editor.titleForm;
  const badge = listingBadge(form);
  return (
    <section className={SECTION} data-testid="listing-panel">
      <div className="mb-2 flex items-center gap-2">
        <h3 className={SECTION_TITLE}>
          <Icon name="compass" className="h-4 w-4 text-emerald-400" />
          Public Catalog Listing &amp; Review
        </h3>
        <span className={`${BADGE} ${BADGE_COLOURS[badge]}`} data-testid="listing-badge">
          {badge}
        </span>
      </div>
      <ListingBody editor={editor} submissions={submissions} isAdmin={isAdmin} />
      <ErrorLine text={submissions.failureFor(form.id)} className="mt-2" />
    </section>
  );
}

function ListingBody({ editor, submissions, isAdmin }: { editor: TitleEditor; submissions: Submissions; isAdmin: boolean }) {
  const form = editor.titleForm;
  const state = listingState(form);
  if (state === 'pending') {
    const deny = () => {
      const reason = window.prompt('Reason or feedback for denying this submission:');
      if (reason !== null) void submissions.review(form.id, 'deny', reason);
    };
    return (
      <div className="space-y-2 text-sm text-slate-300">
        <p>
          This game was submitted for public listing review
          {form.submittedAt ? ` on ${new Date(form.submittedAt).toLocaleDateString()}` : ''}. The Super Admin has been notified and will review it.
        </p>
        {form.submissionNotes && <p className="text-xs text-slate-400">Notes: &quot;{form.submissionNotes}&quot;</p>}
        <div className="flex flex-wrap gap-2">
          <button type="button" className={BUTTON} onClick={() => void submissions.cancel()}>
            Cancel Submission
          </button>
          {isAdmin && (
            <>
              <button type="button" className={PRIMARY} onClick={() => void submissions.review(form.id, 'approve')}>
                Approve Listing
              </button>
              <button type="button" className={DANGER} onClick={deny}>
                Deny Submission
              </button>
            </>
          )}
        </div>
      </div>
    );
  }
  if (state === 'rejected') {
    return (
      <div className="space-y-2 text-sm text-slate-300">
        <p>Your submission for public listing was not approved at this time. Only invited collaborators can view and play this title.</p>
        {form.submissionNotes && (
          <div className="rounded-lg border border-rose-500/30 bg-rose-500/5 p-2 text-xs">
            <span className="font-semibold text-rose-300">Super Admin Feedback:</span> <span className="whitespace-pre-wrap">{form.submissionNotes}</span>
          </div>
        )}
        <button type="button" className={BUTTON} onClick={() => submissions.openSubmitDialog(form.id, form.name)}>
          Resubmit for Public Review
        </button>
      </div>
    );
  }
  if (state === 'live') {
    const makePrivate = () => {
      if (window.confirm('Set this game back to private invite-only?')) editor.updateForm({ defaultAccess: 'invite_only', submissionStatus: 'none' });
    };
    return (
      <div className="flex flex-wrap items-center justify-between gap-2 text-sm text-slate-300">
        <p>This game is live in the public catalog and discoverable by all registered players.</p>
        {isAdmin && (
          <button type="button" className={BUTTON} onClick={makePrivate}>
            Make Private
          </button>
        )}
      </div>
    );
  }
  return (
    <div className="space-y-2 text-sm text-slate-300">
      <p>
        This title is private. Nobody else can see or launch it unless you invite them as a collaborator below. When your game is ready for all players, submit it for public
        review.
      </p>
      <button type="button" className={PRIMARY} onClick={() => submissions.openSubmitDialog(form.id, form.name)}>
        Submit for Public Listing
      </button>
    </div>
  );
}
