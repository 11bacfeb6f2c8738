-- What stays fixed once an announcement has told the school, and notifications under the
-- suspension of the reader's school.
--
-- An announcement is written while it is a draft. Publishing sends its notice and notifications
-- once, so from then on only its status moves (to archived); a published or archived text is
-- neither changed nor deleted. The publication time is the server's: none for a draft, the moment
-- of publishing, whatever the writer sends.
create or replace function velmora_private.school_announcements_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.target_class_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.classes', new.target_class_id);
  end if;
  if new.target_student_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.students', new.target_student_id);
  end if;
  if new.academic_year_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.academic_years', new.academic_year_id);
  end if;
  if tg_op = 'INSERT' and new.status <> 'draft' then
    raise exception 'A new announcement starts as a draft.';
  end if;
  if tg_op = 'UPDATE' and new.status is distinct from old.status
     and not (old.status = 'draft' and new.status in ('published', 'archived')
              or old.status = 'published' and new.status = 'archived') then
    raise exception 'An announcement that is % cannot become %.', old.status, new.status;
  end if;
  if tg_op = 'INSERT' or old.status = 'draft' then
    new.published_at := case when new.status = 'published' then now() end;
  elsif to_jsonb(new) - 'status' - 'updated_at' is distinct from to_jsonb(old) - 'status' - 'updated_at' then
    raise exception 'Only a draft announcement can be changed.';
  end if;
  return new;
end $$;

-- Only drafts are deleted; deleting another row removes nothing.
drop policy school_announcements_delete on public.school_announcements;
create policy school_announcements_delete on public.school_announcements for delete to authenticated
  using (school_id = (select velmora_private.admin_write_school()) and status = 'draft');

-- An account marks its own notifications, and staff only while their school is not suspended: the
-- refusal is the row rule's permission error. Accounts without a school (operators) are not held.
drop policy notifications_update on public.notifications;
create policy notifications_update on public.notifications for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid())
              and (select velmora_private.my_school() is null
                          or velmora_private.school_writable(velmora_private.my_school())));
