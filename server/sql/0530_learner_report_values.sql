-- Value rules of learner report details. Administrators write the rows directly (details, publish,
-- unpublish) under the row rules of the table; class teachers write their four comments only
-- through velmora_class_report_comments. Every text is bounded; publication is an instant
-- (timestamptz, stored in UTC, which is also how a zone-less text from the client is read).
-- Details and publication stay writable while the term is finalized.

create function velmora_private.learner_reports_values() returns trigger
language plpgsql set search_path = pg_catalog
as $$
begin
  if greatest(char_length(new.conduct), char_length(new.attitude), char_length(new.interest),
              char_length(new.class_teacher_remarks), char_length(new.headteacher_remarks),
              char_length(new.promoted_to), char_length(new.arrears)) > 2000 then
    raise exception 'Report card details must contain up to 2000 characters each.';
  end if;
  return new;
end $$;
create trigger learner_reports_values before insert or update on public.learner_reports
  for each row execute function velmora_private.learner_reports_values();
revoke all on function velmora_private.learner_reports_values() from public;
